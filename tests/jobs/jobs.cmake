# Tests of src/jobs.
clip_add_test(jobs_thread_pool_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/thread_pool_test.cpp
  LIBS clipapp_jobs)
clip_add_test(jobs_update_reply_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_reply_test.cpp
  LIBS clipapp_jobs)
clip_add_test(jobs_download_pool_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/download_pool_test.cpp
  LIBS clipapp_jobs)
clip_add_gui_test(jobs_download_progress_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/download_progress_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/job_test_support.cpp
  LIBS clipapp_jobs)
clip_add_gui_test(jobs_update_check_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_check_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/job_test_support.cpp
  LIBS clipapp_jobs test_support_net)
clip_add_gui_test(jobs_link_lookup_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_lookup_job_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/job_test_support.cpp
  LIBS clipapp_jobs test_support_net)
clip_add_gui_test(jobs_download_job_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/download_job_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/job_test_support.cpp
  LIBS clipapp_jobs test_support_net)
clip_add_test(jobs_events_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/job_events_test.cpp
  LIBS clipapp_jobs)
clip_add_gui_test(jobs_download_outcome_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/download_job_outcome_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/job_test_support.cpp
  LIBS clipapp_jobs)
