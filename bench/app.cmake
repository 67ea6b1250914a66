# Benchmarks of the running program: start time, main-loop stalls during ten
# downloads and memory with 1000 restored tasks. bench/app_bench.sh BUILD_DIR
# (not part of ctest).
add_executable(bench_app ${CMAKE_CURRENT_LIST_DIR}/app_bench.cpp)
target_link_libraries(bench_app PRIVATE bench_support toplevel_test_support
                      toplevel_program_launch test_support_net)
set_target_properties(bench_app PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_compile_definitions(bench_app PRIVATE BENCH_BARE_FRAME="$<TARGET_FILE:bench_bare_frame>")

add_executable(bench_bare_frame ${CMAKE_CURRENT_LIST_DIR}/bare_frame.cpp)
target_link_libraries(bench_bare_frame PRIVATE wx_all)
set_target_properties(bench_bare_frame PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_dependencies(bench_app bench_bare_frame)
