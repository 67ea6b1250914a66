# The way every right-click menu of the program is shown, so that a close can
# hide it and wait for its call.
list(APPEND CONTROLS_SOURCES ${CMAKE_CURRENT_LIST_DIR}/popup_menu_calls.cpp)
