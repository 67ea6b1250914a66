# Option and layout files, skin images, the task thread, event types and name filters.
clip_add_test(foundation_option_layout_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/domain_option_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/domain_interface_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/skin_wx_base_environment.cpp
  LIBS clipapp_foundation)

clip_add_test(foundation_events_filter_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/custom_events_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/name_filter_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/skin_wx_base_environment.cpp
  LIBS clipapp_foundation)

clip_add_test(foundation_task_thread_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/task_thread_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/skin_wx_base_environment.cpp
  LIBS clipapp_foundation ${CMAKE_DL_LIBS})

clip_add_gui_test(foundation_image_util_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_util_test.cpp
  LIBS clipapp_foundation)
