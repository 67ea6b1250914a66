# Tests of the skinned controls of the main window.
find_package(X11 REQUIRED)  # the tests read back what reached the screen

clip_add_gui_test(main_controls_gui_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/main_controls_test_util.cpp
    ${CMAKE_CURRENT_LIST_DIR}/kb_bitmap_button_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pv_button_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/piece_label_move_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gm_grid_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grid_renderers_test.cpp
  LIBS clipapp_controls X11::X11)

clip_add_test(main_controls_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/rvo_subject_test.cpp
  LIBS clipapp_controls)

# The review window of docs/controls-main.png (see the file's head).
add_executable(controls_main_demo ${CMAKE_CURRENT_LIST_DIR}/controls_main_demo.cpp)
target_link_libraries(controls_main_demo PRIVATE clipapp_controls)
set_target_properties(controls_main_demo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
