# A year-long timesheet of 366 days with 40 shifts each: decoded, its calendar opened and painted, a
# day changed with its tiles fading to the new colours.
add_executable(timesheet_bench ${CMAKE_CURRENT_LIST_DIR}/../timesheet_bench.cpp)
target_link_libraries(timesheet_bench PRIVATE app_tasks devserver_lib)
