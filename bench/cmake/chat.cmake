# The chat room over 10,000 messages: first paint, frame times while scrolling to the oldest, memory.
add_executable(chat_room_bench ${CMAKE_CURRENT_LIST_DIR}/../chat_room_bench.cpp)
target_link_libraries(chat_room_bench PRIVATE app_chat test_world)
