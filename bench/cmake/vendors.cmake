# The vendor list over a cached page of 1,000 vendors: first painted grid and one search keystroke.
add_executable(vendor_list_bench ${CMAKE_CURRENT_LIST_DIR}/../vendor_list_bench.cpp)
target_link_libraries(vendor_list_bench PRIVATE app_vendors Qt6::Test)
