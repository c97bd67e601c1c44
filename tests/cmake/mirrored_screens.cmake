# Details screens and forms in English and Arabic: texts at the leading edge, times in the interface's
# locale, and notices owned by their screen and user; pictures of each screen.
quenridge_add_test(tst_mirrored_screens SOURCES ui/tst_mirrored_screens.cpp
  LIBS app_staff app_tasks app_tickets app_vendors test_world test_screenshot)
