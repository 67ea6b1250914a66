# The rest of the skinned control set: message dialog, image check box and radio
# buttons, shaped dialogs, five-image and decoration buttons, labels and hyperlink,
# bitmap-sized panel, shaped frame and the conversion mode dialog.
list(APPEND CONTROLS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/gm_message_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kb_check_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kb_radio_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tw_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tw_decoration_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tw_static_label.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tw_title_label.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tw_hyperlink_ctrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/round_dialog_face.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pv_round_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tw_round_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tw_piece_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tw_dazzle_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pv_dialog.cpp
)
