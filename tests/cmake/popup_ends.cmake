# What is opened over a screen (menus, the upload and camera dialogs) ends with the screen's route.
quenridge_add_test(tst_popups_with_routes SOURCES ui/tst_popups_with_routes.cpp modules/faxsms/faxsms_fixture.h
  LIBS app_faxsms app_chat app_leads app_shell test_world test_screenshot INCLUDES ${PROJECT_SOURCE_DIR}/plugins)
# The windows the plug-ins open for a screen (the file picker, the export's save dialog) end with its route.
quenridge_add_test(tst_plugin_windows_with_routes SOURCES ui/tst_plugin_windows_with_routes.cpp modules/faxsms/faxsms_fixture.h
  LIBS app_leads app_shell file_selector_plugin share_plugin test_world test_screenshot INCLUDES ${PROJECT_SOURCE_DIR}/plugins)
