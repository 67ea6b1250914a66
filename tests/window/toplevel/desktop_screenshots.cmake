# The program that takes docs/new-task-edit-menu.png,
# docs/new-task-lookup-running.png and docs/task-grid-after-move-up.png (see
# its head).
add_executable(desktop_screenshots ${CMAKE_CURRENT_LIST_DIR}/desktop_screenshots.cpp)
target_link_libraries(desktop_screenshots PRIVATE toplevel_test_support)
set_target_properties(desktop_screenshots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
