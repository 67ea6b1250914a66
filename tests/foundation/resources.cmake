# The files laid out beside the program (resources/): archive members, layout,
# option file, German catalog, busy animation.
clip_add_gui_test(shipped_resources_test SOURCES shipped_resources_test.cpp LIBS wx_all)
target_compile_definitions(shipped_resources_test PRIVATE CLIP_TEST_STAGE_DIR="${CLIP_STAGE_DIR}")
add_dependencies(shipped_resources_test clip_resources)
