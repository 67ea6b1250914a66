# clipapp_jobs: the download pool, the job events and flags, the link lookup,
# the download job and the update check.
add_library(clipapp_jobs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/thread_pool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_states.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rvo_get_video_info_command_event.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kb_grid_cell_render_command_event.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_proxy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_thread_start.cpp
  ${CMAKE_CURRENT_LIST_DIR}/download_pool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/download_job.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_lookup_job.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_check.cpp)
target_include_directories(clipapp_jobs PUBLIC ${PROJECT_SOURCE_DIR})
# clipcore is reached only through its service table; linking it gives its
# header and puts the library beside the program.
target_link_libraries(clipapp_jobs PUBLIC clipapp_foundation clipcore clipcore_proxy wx_all CURL::libcurl
                      EXPAT::EXPAT Threads::Threads)
