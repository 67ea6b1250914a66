# Counting the saves of one file (the kernel's notes on its folder), for tests
# of how often a command rewrites the configuration store.
add_library(test_support_files STATIC ${CMAKE_CURRENT_LIST_DIR}/file_saves.cpp)
target_include_directories(test_support_files PUBLIC ${PROJECT_SOURCE_DIR})
