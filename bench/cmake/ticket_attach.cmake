# Adding the 12th 12-megapixel photo to the staff ticket form: the longest stall of the interface thread
# and the resident memory it adds.
add_executable(ticket_attach_bench ${CMAKE_CURRENT_LIST_DIR}/../ticket_attach_bench.cpp)
target_link_libraries(ticket_attach_bench PRIVATE app_tickets)
