# Customers: the list screen and the lookups.
quenridge_add_test(tst_customer_view_screen SOURCES modules/customers/tst_customer_view_screen.cpp
  LIBS app_customers test_world test_screenshot)
quenridge_add_test(tst_customer_lookups SOURCES modules/customers/tst_customer_lookups.cpp
  LIBS app_customers test_world)
