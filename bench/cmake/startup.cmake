# Start to the sign-in screen's first frame and the memory there, against a bare Qt window.
add_executable(startup ${CMAKE_CURRENT_LIST_DIR}/../startup.cpp)
target_link_libraries(startup PRIVATE host_common Qt6::Widgets)
add_dependencies(startup app)
