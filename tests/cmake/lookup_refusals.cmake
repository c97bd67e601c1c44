# Every screen that reads a lookup list, with each list refused for too many attempts in turn.
get_property(walk_modules GLOBAL PROPERTY QUENRIDGE_MODULES)
quenridge_add_test(tst_lookup_refusal_walk STANDALONE SOURCES ui/tst_lookup_refusal_walk.cpp ui/screen_walk.h
  LIBS app_shell ${walk_modules} test_screenshot)
