# The program's windows in a static library that the tests link: so far the
# toolbar and the view switch bar.
#
# Other fragments of this folder add their windows to the same library:
# before this file (sorted by name) with list(APPEND CLIPAPP_WINDOWS_SOURCES ...),
# after it with target_sources(clipapp_windows PRIVATE ...).
list(APPEND CLIPAPP_WINDOWS_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/kb_tool_bar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/download_radio_bar.cpp
)
add_library(clipapp_windows STATIC ${CLIPAPP_WINDOWS_SOURCES})
target_include_directories(clipapp_windows PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(clipapp_windows PUBLIC clipapp_controls clipapp_foundation wx_all)
