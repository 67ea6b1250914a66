# Skinned controls of the main window: push button, toggle button and group,
# background panel, label, window drag, task grid and its renderers,
# subject/observer.
list(APPEND CONTROLS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/kb_bitmap_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pv_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pv_piece_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/my_static_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kb_window_move.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gm_grid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pv_grid_cell_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rvo_preview_image_grid_cell_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rvo_subject.cpp
)
