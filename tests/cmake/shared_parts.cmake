# Shared parts of the module screens.
quenridge_add_test(tst_screen_values SOURCES shared_parts/tst_screen_values.cpp LIBS app_core)
quenridge_add_test(tst_screen_writes SOURCES shared_parts/tst_screen_writes.cpp LIBS app_core)
quenridge_add_test(tst_shared_widgets SOURCES shared_parts/tst_shared_widgets.cpp LIBS app_shell test_screenshot INCLUDES ${PROJECT_SOURCE_DIR}/plugins)
quenridge_add_test(tst_shared_parts_gallery SOURCES shared_parts/tst_shared_parts_gallery.cpp LIBS app_shell test_screenshot
  LABELS screenshots)
quenridge_add_test(tst_form_screen SOURCES shared_parts/tst_form_screen.cpp LIBS app_shell test_world test_screenshot)
