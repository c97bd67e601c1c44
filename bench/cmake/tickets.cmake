# The staff ticket list over a cached page of 1,000 and 10,000 tickets: first paint and a scroll to the
# end, in the table and in the grid.
add_executable(ticket_list_bench ${CMAKE_CURRENT_LIST_DIR}/../ticket_list_bench.cpp)
target_link_libraries(ticket_list_bench PRIVATE app_tickets)
