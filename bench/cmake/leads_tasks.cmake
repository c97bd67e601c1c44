# The lead and task lists over a cached page of 1,000 records: first painted frame.
add_executable(lead_task_lists_bench ${CMAKE_CURRENT_LIST_DIR}/../lead_task_lists_bench.cpp)
target_link_libraries(lead_task_lists_bench PRIVATE app_leads app_tasks)
