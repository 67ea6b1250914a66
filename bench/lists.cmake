# The task list's commands with 100 to 10 000 tasks: bench/lists_bench.sh
# [BUILD_DIR] [ROUNDS] (not part of ctest).
add_executable(bench_lists ${CMAKE_CURRENT_LIST_DIR}/lists_bench.cpp)
target_link_libraries(bench_lists PRIVATE bench_support toplevel_test_support)
set_target_properties(bench_lists PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
