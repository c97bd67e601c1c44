# Document store throughput against raw SQLite point reads.
add_executable(hive_bench ${CMAKE_CURRENT_LIST_DIR}/../hive_bench.cpp)
target_link_libraries(hive_bench PRIVATE app_core SQLite::SQLite3)
