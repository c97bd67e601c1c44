# Vendors and services: the three lists, the service and service-contact screens.
quenridge_add_test(tst_vendor_lists SOURCES modules/vendors/tst_vendor_lists.cpp
  LIBS app_vendors test_world test_screenshot)
quenridge_add_test(tst_service_screens SOURCES modules/vendors/tst_service_screens.cpp
  LIBS app_vendors test_world test_screenshot)
