# Customers: the details screen with its tabs and the note form; the address row, the contact checks
# and the invoice download.
quenridge_add_test(tst_customer_details SOURCES modules/customers/tst_customer_details.cpp
  LIBS app_customers test_world test_screenshot)
quenridge_add_test(tst_customer_rows SOURCES modules/customers/tst_customer_rows.cpp
  LIBS app_customers test_world test_screenshot)
quenridge_add_test(tst_customer_forms SOURCES modules/customers/tst_customer_forms.cpp
  LIBS app_customers test_world test_screenshot)
quenridge_add_test(tst_customer_services SOURCES modules/customers/tst_customer_services.cpp
  LIBS app_customers test_world test_screenshot)
