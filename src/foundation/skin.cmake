# Option and layout files, skin images, the task thread, event types and name filters.
list(APPEND FOUNDATION_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/custom_events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/domain_interface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/domain_option.cpp
  ${CMAKE_CURRENT_LIST_DIR}/domain_product.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_util.cpp
  ${CMAKE_CURRENT_LIST_DIR}/name_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_thread.cpp
)
