# The fax list over a cached page of 200 conversations of 5 messages: first painted grid, memory.
add_executable(fax_list_bench ${CMAKE_CURRENT_LIST_DIR}/../fax_list_bench.cpp)
target_link_libraries(fax_list_bench PRIVATE app_faxsms)
