# A server's text of 2 MB beside a short one on each kind of place that shows it: the longest time the
# event loop is held until the place is painted.
add_executable(server_text_bench ${CMAKE_CURRENT_LIST_DIR}/../server_text_bench.cpp)
target_link_libraries(server_text_bench PRIVATE app_shell)
