# The message boxes that the toolkit's own dialogs show by themselves, so
# that a close can answer them.
list(APPEND CONTROLS_SOURCES ${CMAKE_CURRENT_LIST_DIR}/toolkit_boxes.cpp)
