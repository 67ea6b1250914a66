# The configuration store with one value of several MiB:
# BUILD_DIR/bench/bench_store [ROUNDS] [MIB] (not part of ctest).
add_executable(bench_store ${CMAKE_CURRENT_LIST_DIR}/store_bench.cpp)
target_link_libraries(bench_store PRIVATE clipapp_foundation)
set_target_properties(bench_store PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
