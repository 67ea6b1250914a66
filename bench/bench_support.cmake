# What the benchmarks that build the program's windows share: timing, a closed
# local port and the toolkit's start and end.
add_library(bench_support STATIC ${CMAKE_CURRENT_LIST_DIR}/bench_support.cpp)
target_include_directories(bench_support PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(bench_support PUBLIC clipapp_windows)
