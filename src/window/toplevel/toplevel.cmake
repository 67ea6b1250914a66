# The program's windows (application object with its one-copy check, main
# frame, toolbar, view switch bar, task window, New Task dialog) in a static
# library that the tests link, and the program `clipapp` itself, laid out in the stage folder beside
# libclipcore.so, option.cfg and Themes/.
#
# Other fragments of this folder add their windows to the same library:
# before this file (sorted by name) with list(APPEND CLIPAPP_WINDOWS_SOURCES ...),
# after it with target_sources(clipapp_windows PRIVATE ...).
list(APPEND CLIPAPP_WINDOWS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/main_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/end_signal_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modal_dialog_tracker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/program_lock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/single_instance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/copy_claim.cpp
  ${CMAKE_CURRENT_LIST_DIR}/show_request_channel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/socket_address.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kb_tool_bar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/download_radio_bar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/select_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/select_window_download.cpp
  ${CMAKE_CURRENT_LIST_DIR}/select_window_download_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setting_dialog.cpp
)
add_library(clipapp_windows STATIC ${CLIPAPP_WINDOWS_SOURCES})
target_include_directories(clipapp_windows PUBLIC ${PROJECT_SOURCE_DIR})
# clipapp_dialogs: the About box, the System Settings and update dialogs and
# the way to the web browser, which the main frame's menus open.
target_link_libraries(clipapp_windows PUBLIC clipapp_dialogs clipapp_jobs clipapp_controls
                      clipapp_foundation wx_all)
# GTK for ending a message box; the path helpers shared with the library for
# the one-copy lock.
target_link_libraries(clipapp_windows PRIVATE PkgConfig::GTK3 clipcore_paths)

add_executable(clipapp ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
# The shared clipcore comes through clipapp_jobs and is found through $ORIGIN.
target_link_libraries(clipapp PRIVATE clipapp_windows clipcore)
add_dependencies(clipapp clip_resources)
