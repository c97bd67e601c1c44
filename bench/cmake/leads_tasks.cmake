# The lead and task lists over a cached page of 1,000 records: first painted frame.
add_executable(lead_task_lists_bench ${CMAKE_CURRENT_LIST_DIR}/../lead_task_lists_bench.cpp)
target_link_libraries(lead_task_lists_bench PRIVATE app_leads app_tasks)

# A lead's details with 200 cached HTML notes, the lookups answered by a local devserver: first painted note.
add_executable(lead_details_bench ${CMAKE_CURRENT_LIST_DIR}/../lead_details_bench.cpp)
target_link_libraries(lead_details_bench PRIVATE app_leads devserver_lib)

# The quote list over a cached page of 1,000 quotes as table and as cards; the plain text of a 100 KB
# HTML description.
add_executable(quote_list_bench ${CMAKE_CURRENT_LIST_DIR}/../quote_list_bench.cpp)
target_link_libraries(quote_list_bench PRIVATE app_leads)
