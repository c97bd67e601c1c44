# The test world: scratch stores, a devserver and a signed-in session, without widgets.
add_library(test_world STATIC ${CMAKE_CURRENT_LIST_DIR}/../support/world.h ${CMAKE_CURRENT_LIST_DIR}/../support/world.cpp)
target_link_libraries(test_world PUBLIC test_support app_core)
