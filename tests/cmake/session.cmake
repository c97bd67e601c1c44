# The session object and the route names: every name used has a screen once all modules registered.
quenridge_add_test(tst_session SOURCES core/tst_session.cpp home/home_fixture.h LIBS app_shell)
get_property(session_modules GLOBAL PROPERTY QUENRIDGE_MODULES)
quenridge_add_test(tst_route_names SOURCES core/tst_route_names.cpp LIBS app_shell ${session_modules})
