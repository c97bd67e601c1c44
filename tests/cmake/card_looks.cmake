# The list cards of the leads, quotes, tasks, timesheets, fax, SMS, employees, teams, vendors and
# customer invoices: their looks come from the application style sheet, not from a sheet set on bind.
quenridge_add_test(tst_card_looks SOURCES ui/tst_card_looks.cpp
  LIBS app_faxsms app_leads app_tasks app_staff app_vendors app_customers test_world test_screenshot)
