# Staff: the employee list, the employee details and notes, the employee form.
quenridge_add_test(tst_employees_view_screen SOURCES modules/staff/tst_employees_view_screen.cpp
  LIBS app_staff test_world test_screenshot)
quenridge_add_test(tst_employee_details SOURCES modules/staff/tst_employee_details.cpp
  LIBS app_staff test_world test_screenshot)
quenridge_add_test(tst_employee_form SOURCES modules/staff/tst_employee_form.cpp
  LIBS app_staff test_world test_screenshot)
