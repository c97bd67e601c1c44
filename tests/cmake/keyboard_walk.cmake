# Every screen opened by name and walked by the keyboard and a screen reader; the shared kits by the
# keyboard (card grid, table, month calendar, field checks).
get_property(walk_modules GLOBAL PROPERTY QUENRIDGE_MODULES)
quenridge_add_test(tst_keyboard_walk STANDALONE SOURCES ui/tst_keyboard_walk.cpp ui/screen_walk.h
  LIBS app_shell ${walk_modules} test_screenshot)
# The asset catalogue against the compiled-in resources of every module.
quenridge_add_test(tst_asset_names STANDALONE SOURCES ui/tst_asset_names.cpp LIBS app_shell ${walk_modules})
