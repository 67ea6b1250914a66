# Tests of the rest of the control set: message dialog, image check box and
# radio buttons, shaped dialogs, five-image and decoration buttons, labels and
# hyperlink, bitmap-sized panel, shaped frame, the conversion mode dialog and
# the dialogs' right-click edit menu.
find_package(X11 REQUIRED)  # the tests read back what reached the screen

clip_add_gui_test(more_controls_gui_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/more_controls_test_util.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tw_buttons_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tw_labels_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kb_check_radio_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/round_dialogs_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/piece_dazzle_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pv_dialog_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gm_message_dialog_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_edit_menu_test.cpp
  LIBS clipapp_controls X11::X11)

# The review window of docs/controls-more.png (see the file's head).
add_executable(more_controls_demo ${CMAKE_CURRENT_LIST_DIR}/more_controls_demo.cpp)
target_link_libraries(more_controls_demo PRIVATE clipapp_controls)
set_target_properties(more_controls_demo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
