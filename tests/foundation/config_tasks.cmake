# The configuration store's removal of many tasks at once.
clip_add_test(foundation_config_tasks_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/core_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/domain_config_tasks_test.cpp
  LIBS clipapp_foundation test_support_files)
