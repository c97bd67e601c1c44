# The task forms' employee dialog searching 5,000 names, and a task's notes paged through 20 pages.
add_executable(task_forms_bench ${CMAKE_CURRENT_LIST_DIR}/../task_forms_bench.cpp)
target_link_libraries(task_forms_bench PRIVATE app_tasks)
