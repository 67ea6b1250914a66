# Tests of identity and folders, file utilities and the daily log, task records
# and the configuration store.
add_executable(foundation_config_store_child ${CMAKE_CURRENT_LIST_DIR}/config_store_child.cpp)
target_link_libraries(foundation_config_store_child PRIVATE clipapp_foundation)
set_target_properties(foundation_config_store_child PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

clip_add_test(foundation_core_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/core_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_util_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_util_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/records_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/domain_config_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xml_bytes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/utf8_text_test.cpp
  LIBS clipapp_foundation)
add_dependencies(foundation_core_test foundation_config_store_child)
target_compile_definitions(foundation_core_test PRIVATE
  CONFIG_STORE_CHILD="$<TARGET_FILE:foundation_config_store_child>")

clip_add_gui_test(foundation_core_gui_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/open_folder_test.cpp
  LIBS clipapp_foundation)
