# The customer list over a cached page of 1,000 and 10,000 customers: first painted grid, resizes
# across column counts, memory.
add_executable(customer_list_bench ${CMAKE_CURRENT_LIST_DIR}/../customer_list_bench.cpp)
target_link_libraries(customer_list_bench PRIVATE app_customers)

# A customer's Notes tab over a cached page of 100 and 1,000 HTML notes: first painted note, memory.
add_executable(customer_notes_bench ${CMAKE_CURRENT_LIST_DIR}/../customer_notes_bench.cpp)
target_link_libraries(customer_notes_bench PRIVATE app_customers)
