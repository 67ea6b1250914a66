# clipapp_dialogs: the System Settings dialog, the update dialog with the
# start-up update notice, the About box, and the way to the web browser.
add_library(clipapp_dialogs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/web_page_opener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialog_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setting_proxy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rvo_progress_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kb_info_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kb_about_dialog.cpp)
target_include_directories(clipapp_dialogs PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(clipapp_dialogs PUBLIC clipapp_controls clipapp_jobs clipapp_foundation
                      wx_all)
