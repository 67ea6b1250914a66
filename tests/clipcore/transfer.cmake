# Text helpers, site recognition, ymtool, the transfer layer and the fake
# network it is tested against.
clip_add_test(clipcore_text_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_helpers_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/site_recognition_test.cpp
  LIBS clipcore_impl)

clip_add_test(clipcore_transfer_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/page_transfer_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/download_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/download_range_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/download_ownership_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/download_small_disk_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/download_file_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/replacement_file_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/download_stall_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/pause_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/file_helpers_test.cpp
  LIBS clipcore_impl test_support_net test_support_namespace_main)
