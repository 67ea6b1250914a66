# Link lookup benchmark: bench_scrapers [runs] (not part of ctest).
add_executable(bench_scrapers ${CMAKE_CURRENT_LIST_DIR}/scrapers_bench.cpp)
target_link_libraries(bench_scrapers PRIVATE clipcore_impl test_support_net)
target_include_directories(bench_scrapers PRIVATE ${PROJECT_SOURCE_DIR})
set_target_properties(bench_scrapers PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
