# The local fake network (web server and proxy on 127.0.0.1) and libcurl's
# global set-up, for every network test of the project.
add_library(test_support_net STATIC
  ${CMAKE_CURRENT_LIST_DIR}/fake_network.cpp
  ${CMAKE_CURRENT_LIST_DIR}/curl_global.cpp)
target_include_directories(test_support_net PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(test_support_net PUBLIC CURL::libcurl Threads::Threads test_support_dns)

clip_add_test(fake_network_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fake_network_test.cpp
  LIBS test_support_net)
