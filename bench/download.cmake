# Download benchmark: bench/download_bench.sh BUILD_DIR (not part of ctest).
add_executable(bench_download ${CMAKE_CURRENT_LIST_DIR}/download_bench.cpp)
target_link_libraries(bench_download PRIVATE clipcore_impl)
set_target_properties(bench_download PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
