# The files laid out beside the program (resources/): archive members, layout,
# option file, German catalog, busy animation.
clip_add_gui_test(shipped_resources_test SOURCES shipped_resources_test.cpp LIBS wx_all)
add_dependencies(shipped_resources_test clip_resources)
