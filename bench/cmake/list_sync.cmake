# What a sync costs a shown list: one changed row in 100/1,000/10,000 customers as cards and tickets as a table
# against plain QListView/QTableView, the list opened over 10,000, 1,000 deletions over 200 pages.
add_executable(list_sync_bench ${CMAKE_CURRENT_LIST_DIR}/../list_sync_bench.cpp)
target_link_libraries(list_sync_bench PRIVATE app_customers app_tickets)
