# Cached page reads against parsing, and a synchroniser run with many deletions.
add_executable(cache_bench ${CMAKE_CURRENT_LIST_DIR}/../cache_bench.cpp)
target_link_libraries(cache_bench PRIVATE app_core devserver_lib)
