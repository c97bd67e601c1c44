# How soon the home screen shows after the sign-in reply, with a warm cache.
add_executable(home_bench ${CMAKE_CURRENT_LIST_DIR}/../home_bench.cpp)
target_link_libraries(home_bench PRIVATE app_shell devserver_lib)
