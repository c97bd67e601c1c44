# The account pages: the account state holder, settings, profile, FAQ and terms.
quenridge_add_test(tst_app_cubit SOURCES account/tst_app_cubit.cpp account/account_fixture.h LIBS app_shell test_world INCLUDES ${PROJECT_SOURCE_DIR}/plugins)
quenridge_add_test(tst_account_screenshots SOURCES account/tst_account_screenshots.cpp account/account_fixture.h
  LIBS app_shell test_world test_screenshot LABELS screenshots)
quenridge_add_test(tst_account_pages SOURCES account/tst_account_pages.cpp account/account_fixture.h LIBS app_shell test_world INCLUDES ${PROJECT_SOURCE_DIR}/plugins)
quenridge_add_test(tst_file_selector SOURCES account/tst_file_selector.cpp LIBS file_selector_plugin engine)
