# The fax list over a cached page of 200 conversations of 5 messages: first painted grid, memory.
add_executable(fax_list_bench ${CMAKE_CURRENT_LIST_DIR}/../fax_list_bench.cpp)
target_link_libraries(fax_list_bench PRIVATE app_faxsms)
# An SMS conversation of 2,000 and 10,000 messages opened at its end: first paint, memory.
add_executable(sms_conversation_bench ${CMAKE_CURRENT_LIST_DIR}/../sms_conversation_bench.cpp)
target_link_libraries(sms_conversation_bench PRIVATE app_faxsms)
