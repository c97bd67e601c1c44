# The test world: scratch stores, a devserver and a signed-in session, without widgets.
add_library(test_world STATIC ${CMAKE_CURRENT_LIST_DIR}/../support/world.h ${CMAKE_CURRENT_LIST_DIR}/../support/world.cpp)
target_link_libraries(test_world PUBLIC test_support app_core)
# The devserver's count of what it is asked, and the bursts a test fails on.
quenridge_add_test(tst_asked_bursts SOURCES support/tst_asked_bursts.cpp LIBS Qt6::WebSockets)
