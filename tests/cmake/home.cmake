# The home screens: their data and refresh, their layout and navigation, the home app bar and its
# shift sheet, and pictures of both screens for a person to look at.
quenridge_add_test(tst_home_data SOURCES home/tst_home_data.cpp home/home_fixture.h LIBS app_shell test_world)
quenridge_add_test(tst_home_screen SOURCES home/tst_home_screen.cpp home/home_fixture.h LIBS app_shell test_world)
quenridge_add_test(tst_home_screenshots SOURCES home/tst_home_screenshots.cpp home/home_fixture.h
  LIBS app_shell test_world test_screenshot LABELS screenshots)
