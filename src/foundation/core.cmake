# Identity and folders, file utilities and the daily log, task records and the
# configuration store.
list(APPEND FOUNDATION_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/app_util.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_util.cpp
  ${CMAKE_CURRENT_LIST_DIR}/download_user_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/proxy_password_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/domain_config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xml_elements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xml_bytes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utf8_text.cpp
)
