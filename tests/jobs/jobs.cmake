# Tests of src/jobs.
clip_add_test(jobs_thread_pool_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/thread_pool_test.cpp
  LIBS clipapp_jobs)
clip_add_test(jobs_update_reply_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_reply_test.cpp
  LIBS clipapp_jobs)
