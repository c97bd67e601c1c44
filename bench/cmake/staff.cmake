# The employee list over 1,000 cached employees (first paint, a status switch) and the team list over
# 500 cached teams of twelve members (first paint).
add_executable(staff_lists_bench ${CMAKE_CURRENT_LIST_DIR}/../staff_lists_bench.cpp)
target_link_libraries(staff_lists_bench PRIVATE app_staff Qt6::Test)
