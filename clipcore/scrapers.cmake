# Site scrapers, the scraper factory and the two exported entry points.
list(APPEND CLIPCORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/scrape_helpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lookup_progress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/youtube_video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dailymotion_video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/metacafe_video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vimeo_video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/break_video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/aol_video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hulu_video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/myspace_video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/yahoo_video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/other_video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clipcore_service.cpp)
