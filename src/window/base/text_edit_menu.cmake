# The right-click edit menu that the dialogs show over their text fields.
list(APPEND CONTROLS_SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_edit_menu.cpp)
