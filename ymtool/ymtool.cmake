# ymtool: the file helpers clipcore's downloads rely on (exists, size, open).
add_library(ymtool STATIC ${CMAKE_CURRENT_LIST_DIR}/ymtool.c)
target_include_directories(ymtool PUBLIC ${PROJECT_SOURCE_DIR})
set_target_properties(ymtool PROPERTIES C_STANDARD 99 C_VISIBILITY_PRESET hidden
  POSITION_INDEPENDENT_CODE ON)
