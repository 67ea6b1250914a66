# Tests of the program's windows: toolbar and view switch bar, main frame,
# task window, New Task dialog and the road of one request. They build the
# windows inside the test's application object and read the skin, layout and
# option file from the stage folder.
find_package(X11 REQUIRED)  # the tests read back what reached the screen

add_library(toplevel_test_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/toplevel_test_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toplevel_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shown_menus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/folder_chooser_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_window_fixture.cpp)
target_include_directories(toplevel_test_support PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(toplevel_test_support PUBLIC CLIP_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                        CLIP_TEST_STAGE_DIR="${CLIP_STAGE_DIR}")
target_link_libraries(toplevel_test_support PUBLIC clipapp_windows test_support_wx GTest::gtest
                      test_support_net X11::X11)
# GTK for the menus, the folder chooser and the message boxes on the screen.
target_link_libraries(toplevel_test_support PRIVATE PkgConfig::GTK3)
# The windows read what the program lays out beside itself.
add_dependencies(toplevel_test_support clipapp clip_resources)

clip_add_gui_test(toplevel_bars_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/toolbar_radiobar_test.cpp
  LIBS toplevel_test_support)
clip_add_gui_test(toplevel_windows_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/main_frame_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/task_window_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setting_dialog_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/road_test.cpp
  LIBS toplevel_test_support test_support_net)

# The program that takes the main window's and the New Task dialog's
# screenshots in docs/ (see its head).
add_executable(toplevel_screenshots ${CMAKE_CURRENT_LIST_DIR}/toplevel_screenshots.cpp)
target_link_libraries(toplevel_screenshots PRIVATE toplevel_test_support test_support_net)
set_target_properties(toplevel_screenshots PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

# The one-copy lock and the request a later start sends to the running copy.
clip_add_test(toplevel_one_copy_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/one_copy_test.cpp
  LIBS clipapp_windows toplevel_program_launch)

# The staged program itself, started as a separate process (also used by the
# start-up and memory benchmark).
add_library(toplevel_program_launch STATIC ${CMAKE_CURRENT_LIST_DIR}/program_launch.cpp)
target_include_directories(toplevel_program_launch PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(toplevel_program_launch PRIVATE CLIP_TEST_STAGE_DIR="${CLIP_STAGE_DIR}")
target_link_libraries(toplevel_program_launch PUBLIC X11::X11 test_support_net)
add_dependencies(toplevel_program_launch clipapp clip_resources)
clip_add_test(toplevel_program_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_process_test.cpp
  LIBS toplevel_program_launch test_support_net)
add_dependencies(toplevel_program_test clipapp clip_resources)
# Cases that answer the program through the keyboard and mouse of the shared
# X server, or watch the stacking of its windows, run alone: a GUI test
# program runs serially. The signal cases build the main window in this
# process too, to find where to click in the launched one.
clip_add_gui_test(toplevel_program_input_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/program_environment_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program_instance_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program_signal_test.cpp
  LIBS toplevel_program_launch toplevel_test_support test_support_net)
add_dependencies(toplevel_program_input_test clipapp clip_resources)
# Preloaded into a launched program whose opening of its lock file must fail
# as in a process without a free descriptor or memory.
add_library(toplevel_lock_open_fails MODULE ${CMAKE_CURRENT_LIST_DIR}/lock_open_fails.c)
target_link_libraries(toplevel_lock_open_fails PRIVATE ${CMAKE_DL_LIBS})
set_target_properties(toplevel_lock_open_fails PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
target_compile_definitions(toplevel_program_input_test PRIVATE
                           CLIP_TEST_LOCK_OPEN_FAILS="$<TARGET_FILE:toplevel_lock_open_fails>")
add_dependencies(toplevel_program_input_test toplevel_lock_open_fails)

# The task window's commands: start and pause, delete and clear, moves,
# messages, context menu, keys, clicks and downloads under moves and deletes.
clip_add_gui_test(toplevel_commands_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/task_commands_test.cpp
  LIBS toplevel_test_support test_support_net)

# The program that takes docs/context-menu.png (see its head).
add_executable(task_menu_screenshot ${CMAKE_CURRENT_LIST_DIR}/task_menu_screenshot.cpp)
target_link_libraries(task_menu_screenshot PRIVATE toplevel_test_support)
set_target_properties(task_menu_screenshot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
