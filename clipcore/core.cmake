# Records, text helpers, site recognition and the transfer layer.
list(APPEND CLIPCORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/text_helpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/site_recognition.cpp
  ${CMAKE_CURRENT_LIST_DIR}/download_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replacement_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/download_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/download_target.cpp
  ${CMAKE_CURRENT_LIST_DIR}/curl_trace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vaza_curl.cpp)
