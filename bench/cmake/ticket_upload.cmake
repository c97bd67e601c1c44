# Memory while a 1 GiB file goes up through the shared one-file upload to a devserver in a child process.
add_executable(ticket_upload_bench ${CMAKE_CURRENT_LIST_DIR}/../ticket_upload_bench.cpp)
target_link_libraries(ticket_upload_bench PRIVATE app_core devserver_lib)
