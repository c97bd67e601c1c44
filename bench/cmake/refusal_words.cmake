# A refusal of 2 MB told in a bar: the words made of it and the event loop held until the bar is shown.
add_executable(refusal_words_bench ${CMAKE_CURRENT_LIST_DIR}/../refusal_words_bench.cpp)
target_link_libraries(refusal_words_bench PRIVATE app_ui)
