# Staff: the employee list.
quenridge_add_test(tst_employees_view_screen SOURCES modules/staff/tst_employees_view_screen.cpp
  LIBS app_staff test_world test_screenshot)
