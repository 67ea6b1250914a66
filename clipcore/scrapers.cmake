# Site scrapers, the scraper factory and the two exported entry points.
list(APPEND CLIPCORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/scrape_helpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/object_video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/youtube_video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/other_video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clipcore_service.cpp)
