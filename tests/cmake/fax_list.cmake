# Fax and SMS: the fax conversations list and the new-SMS form against the devserver.
set(_faxsms ${CMAKE_CURRENT_LIST_DIR}/../modules/faxsms)
foreach(_suite tst_fax_list tst_sms_create)
  quenridge_add_test(${_suite} SOURCES ${_faxsms}/${_suite}.cpp ${_faxsms}/faxsms_fixture.h LIBS app_faxsms test_world test_screenshot)
  target_include_directories(${_suite} PRIVATE ${PROJECT_SOURCE_DIR}/plugins)
endforeach()
quenridge_add_test(tst_faxsms_list_screenshots SOURCES ${_faxsms}/tst_faxsms_list_screenshots.cpp ${_faxsms}/faxsms_fixture.h
  LIBS app_faxsms test_world test_screenshot LABELS screenshots)
target_include_directories(tst_faxsms_list_screenshots PRIVATE ${PROJECT_SOURCE_DIR}/plugins)
