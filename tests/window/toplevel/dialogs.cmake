# Tests of the System Settings dialog, the update dialog and notice, and the
# About box, on real windows; the update check talks to a local fake server.
clip_add_gui_test(dialogs_gui_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/dialogs_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setting_proxy_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rvo_progress_dialog_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kb_about_dialog_test.cpp
  LIBS clipapp_dialogs test_support_net)
# The dialogs read the skin and option file beside the staged program.
add_dependencies(dialogs_gui_test clip_resources)

# The program that takes the dialogs' screenshots in docs/ (see its head).
add_executable(dialogs_screenshots ${CMAKE_CURRENT_LIST_DIR}/dialogs_screenshots.cpp)
target_link_libraries(dialogs_screenshots PRIVATE clipapp_dialogs test_support_net)
target_include_directories(dialogs_screenshots PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(dialogs_screenshots PRIVATE CLIP_TEST_STAGE_DIR="${CLIP_STAGE_DIR}")
set_target_properties(dialogs_screenshots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(dialogs_screenshots clip_resources)
