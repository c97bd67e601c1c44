# Requests that never hang or repeat, row actions for the keyboard and screen readers, and the home
# screen's check of the tenant's host.
set(_rq ${CMAKE_CURRENT_LIST_DIR}/..)
quenridge_add_test(tst_one_request SOURCES ${_rq}/requests/tst_one_request.cpp ${_rq}/Api/tst_write_screen.h LIBS app_ui test_world)
quenridge_add_test(tst_signin_timeout SOURCES ${_rq}/requests/tst_signin_timeout.cpp LIBS app_shell)
quenridge_add_test(tst_row_actions SOURCES ${_rq}/requests/tst_row_actions.cpp ${_rq}/drawers/drawers_fixture.h LIBS app_shell)
quenridge_add_test(tst_tenant_check SOURCES ${_rq}/requests/tst_tenant_check.cpp ${_rq}/home/home_fixture.h LIBS app_shell)
