# clipapp_jobs: the download pool, the job events and flags, the link lookup,
# the download job and the update check.
add_library(clipapp_jobs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/thread_pool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_check.cpp)
target_include_directories(clipapp_jobs PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(clipapp_jobs PUBLIC wx_all EXPAT::EXPAT Threads::Threads)
