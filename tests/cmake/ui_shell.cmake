# The interface shell: the screenshot harness and its suites.
add_library(test_screenshot STATIC support/screenshot.h support/screenshot.cpp support/shown_screen.h
  support/shown_screen.cpp)
target_include_directories(test_screenshot PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(test_screenshot PUBLIC app_ui)

quenridge_add_test(tst_ui_navigation SOURCES ui/tst_ui_navigation.cpp LIBS app_shell app_ui test_screenshot)
quenridge_add_test(tst_ui_components SOURCES ui/tst_ui_components.cpp LIBS app_ui test_screenshot)
quenridge_add_test(tst_ui_dropdown SOURCES ui/tst_ui_dropdown.cpp LIBS app_ui test_screenshot)
quenridge_add_test(tst_ui_table SOURCES ui/tst_ui_table.cpp LIBS app_ui test_screenshot)
quenridge_add_test(tst_ui_pdf_viewer SOURCES ui/tst_ui_pdf_viewer.cpp LIBS app_ui test_screenshot)
quenridge_add_test(tst_ui_l10n SOURCES ui/tst_ui_l10n.cpp LIBS app_ui test_screenshot)
quenridge_add_test(tst_ui_screenshots SOURCES ui/tst_ui_screenshots.cpp LIBS app_ui test_screenshot)
