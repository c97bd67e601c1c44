# The co_await check refuses every shape in its fixtures and allows their hoisted forms.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME co_await_check_fixtures
         COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/check-co-await.py --self-test ${PROJECT_SOURCE_DIR})
