# Download jobs benchmark: bench/jobs_bench.sh [BUILD_DIR] [ROUNDS] (not part of ctest).
# The program's windows are built in the benchmark's process, as the tests build them.
add_executable(bench_jobs ${CMAKE_CURRENT_LIST_DIR}/jobs_bench.cpp)
target_link_libraries(bench_jobs PRIVATE bench_support toplevel_test_support)
set_target_properties(bench_jobs PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
