# Walks over every registered screen under the sanitizers: over odd server values, and a seeded-random
# walk faster than a person while the server answers late, never or with errors.
get_property(walk_modules GLOBAL PROPERTY QUENRIDGE_MODULES)
quenridge_add_test(tst_odd_values_walk SOURCES ui/tst_odd_values_walk.cpp ui/screen_walk.h
  LIBS app_shell ${walk_modules} test_screenshot)
quenridge_add_test(tst_chaos_walk SOURCES ui/tst_chaos_walk.cpp ui/screen_walk.h
  LIBS app_shell ${walk_modules} test_screenshot)
# Every list screen reloaded while the server holds its reply: what it keeps on screen meanwhile.
quenridge_add_test(tst_reload_walk SOURCES ui/tst_reload_walk.cpp ui/screen_walk.h
  LIBS app_shell ${walk_modules} test_screenshot)
# Typed = shown = sent over every form's text fields; a wheel over every form's closed drop-downs.
quenridge_add_test(tst_typing_walk SOURCES ui/tst_typing_walk.cpp ui/screen_walk.h
  LIBS app_shell ${walk_modules} test_screenshot)
quenridge_add_test(tst_wheel_walk SOURCES ui/tst_wheel_walk.cpp ui/screen_walk.h
  LIBS app_shell ${walk_modules} test_screenshot)
# Every form that leads to details, saved with and without the stored record in its reply: the details
# show the same either way, and an edit from them sends what the first stored (also under the sanitizers).
quenridge_add_test(tst_saved_shown_walk SOURCES ui/tst_saved_shown_walk.cpp ui/screen_walk.h
  LIBS app_shell ${walk_modules} test_screenshot)
# Every screen left with its replies held while its user signs out and another signs in.
quenridge_add_test(tst_signout_walk SOURCES ui/tst_signout_walk.cpp ui/screen_walk.h
  LIBS app_shell ${walk_modules} test_screenshot)
# Every screen in the English interface on a machine set to Arabic: no date, time or number in the
# machine's locale.
quenridge_add_test(tst_locale_walk SOURCES ui/tst_locale_walk.cpp ui/screen_walk.h
  LIBS app_shell ${walk_modules} test_screenshot)
# Every screen over server texts of any size and shape (2 MB, long words, pages, structures): what each
# place lays out is a few lines' worth, no widget covers the window, no markup is shown.
quenridge_add_test(tst_server_text_walk SOURCES ui/tst_server_text_walk.cpp ui/screen_walk.h
  LIBS app_shell ${walk_modules} test_screenshot)
