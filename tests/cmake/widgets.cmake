# The shared screen parts of the sign-in and home shell.
quenridge_add_test(tst_form_parts SOURCES widgets/tst_form_parts.cpp LIBS app_shell test_world)
quenridge_add_test(tst_screen_bars SOURCES widgets/tst_screen_bars.cpp LIBS app_shell test_world)
quenridge_add_test(tst_dashboard SOURCES widgets/tst_dashboard.cpp LIBS app_shell test_world Qt6::Charts)
quenridge_add_test(tst_screen_parts_gallery SOURCES widgets/tst_screen_parts_gallery.cpp LIBS app_shell test_screenshot LABELS screenshots)
