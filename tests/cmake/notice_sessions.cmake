# The messages that follow a wait, released in the same session, after sign-out and after the next sign-in.
get_property(notice_modules GLOBAL PROPERTY QUENRIDGE_MODULES)
quenridge_add_test(tst_notice_sessions STANDALONE SOURCES ui/tst_notice_sessions.cpp ui/screen_walk.h
  LIBS app_shell ${notice_modules} test_screenshot)
