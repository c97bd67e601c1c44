# The side menu, the notification drawer, the log screens and the share and URL plug-ins.
set(_dl ${CMAKE_CURRENT_LIST_DIR}/..)
quenridge_add_test(tst_side_menu SOURCES ${_dl}/drawers/tst_side_menu.cpp ${_dl}/drawers/drawers_fixture.h LIBS app_shell test_world)
quenridge_add_test(tst_drawers_gallery SOURCES ${_dl}/drawers/tst_drawers_gallery.cpp ${_dl}/drawers/drawers_fixture.h
  LIBS app_shell test_world test_screenshot LABELS screenshots)
quenridge_add_test(tst_notification_drawer SOURCES ${_dl}/drawers/tst_notification_drawer.cpp ${_dl}/drawers/drawers_fixture.h
  LIBS app_shell app_tickets app_tasks test_world)
quenridge_add_test(tst_log_screens SOURCES ${_dl}/logs/tst_log_screens.cpp ${_dl}/drawers/drawers_fixture.h LIBS app_shell test_world PkgConfig::LIBZIP INCLUDES ${PROJECT_SOURCE_DIR}/plugins)
quenridge_add_test(tst_share_url_plugins SOURCES ${_dl}/drawers/tst_share_url_plugins.cpp LIBS share_plugin url_launcher_plugin engine INCLUDES ${PROJECT_SOURCE_DIR}/plugins)
