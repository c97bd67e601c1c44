# Vendors: the vendor details, the invoice forms and the vendor forms.
quenridge_add_test(tst_vendor_details SOURCES modules/vendors/tst_vendor_details.cpp
  LIBS app_vendors test_world test_screenshot)
quenridge_add_test(tst_vendor_invoice_forms SOURCES modules/vendors/tst_vendor_invoice_forms.cpp
  LIBS app_vendors test_world test_screenshot)
quenridge_add_test(tst_vendor_forms SOURCES modules/vendors/tst_vendor_forms.cpp
  LIBS app_vendors test_world test_screenshot)
