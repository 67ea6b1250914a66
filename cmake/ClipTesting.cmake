# clip_add_test(name SOURCES a.cpp ... LIBS lib ...)
#   A plain GoogleTest program; its cases may run in parallel with other programs.
# clip_add_gui_test(name SOURCES ... LIBS ...)
#   A GoogleTest program that starts the toolkit first (tests/support/wx_test_main.cpp).
#   Its cases run one at a time: windows share one pointer and one focus.
function(clip_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Where the sources and the staged program lie, for tests that read them.
  target_compile_definitions(${name} PRIVATE CLIP_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             CLIP_TEST_STAGE_DIR="${CLIP_STAGE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30
                       PROPERTIES TIMEOUT 300
                       ENVIRONMENT "CLIP_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

function(clip_add_gui_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} test_support_wx GTest::gtest GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Where the sources and the staged program lie, for tests that read them.
  target_compile_definitions(${name} PRIVATE CLIP_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             CLIP_TEST_STAGE_DIR="${CLIP_STAGE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30
                       PROPERTIES RUN_SERIAL TRUE TIMEOUT 300
                       ENVIRONMENT "CLIP_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
