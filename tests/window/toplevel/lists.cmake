# The task list's commands on longer lists: Delete and Clear All of mixed
# selections while downloads run, how often they rewrite the store and change
# the grid, and the file numbers of the New command with many tasks of one
# name.
clip_add_gui_test(toplevel_lists_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/task_list_test.cpp
  LIBS toplevel_test_support test_support_files test_support_net)
