# Site scrapers, the scraper factory and the exported entry points.
add_library(clipcore_scraper_test_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/scraper_test_support.cpp)
target_include_directories(clipcore_scraper_test_support PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(clipcore_scraper_test_support
  PRIVATE CLIPCORE_FIXTURE_DIR="${CMAKE_CURRENT_LIST_DIR}/fixtures")
target_link_libraries(clipcore_scraper_test_support PUBLIC test_support_net GTest::gtest)

clip_add_test(clipcore_scrapers_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/scrape_helpers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/youtube_video_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dailymotion_metacafe_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vimeo_video_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/break_aol_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/other_video_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/clipcore_service_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lookup_cancel_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hostile_page_test.cpp
  LIBS clipcore_impl clipcore_scraper_test_support test_support_namespace_main)

# Loads the shared library itself, as the program does.
clip_add_test(clipcore_exports_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/clipcore_exports_test.cpp
  LIBS clipcore_scraper_test_support ${CMAKE_DL_LIBS})
target_compile_definitions(clipcore_exports_test
  PRIVATE CLIPCORE_LIBRARY_PATH="$<TARGET_FILE:clipcore>")
add_dependencies(clipcore_exports_test clipcore)
