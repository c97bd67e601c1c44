# Walks over every registered screen under the sanitizers: over odd server values, and a seeded-random
# walk faster than a person while the server answers late, never or with errors.
get_property(walk_modules GLOBAL PROPERTY QUENRIDGE_MODULES)
quenridge_add_test(tst_odd_values_walk SOURCES ui/tst_odd_values_walk.cpp ui/screen_walk.h
  LIBS app_shell ${walk_modules} test_screenshot)
quenridge_add_test(tst_chaos_walk SOURCES ui/tst_chaos_walk.cpp ui/screen_walk.h
  LIBS app_shell ${walk_modules} test_screenshot)
# Every screen left with its replies held while its user signs out and another signs in.
quenridge_add_test(tst_signout_walk SOURCES ui/tst_signout_walk.cpp ui/screen_walk.h
  LIBS app_shell ${walk_modules} test_screenshot)
