# Fax and SMS: the records, the fax conversation and message screens with the note and the viewer, the
# two fax forms against the devserver, and pictures of every screen in English and Arabic.
set(_faxsms ${CMAKE_CURRENT_LIST_DIR}/../modules/faxsms)
quenridge_add_test(tst_fax_records SOURCES ${_faxsms}/tst_fax_records.cpp LIBS app_faxsms)
# The fax form in parts, each far within its time-out on a loaded machine: the form, and the large
# uploads that stall or are stopped.
set(_parts_tst_fax_send PARTS
  form:attachments,recipient,refusedFaxStoresItsFilesAgain,leftWhileSending,invalidForm,optionsFailure,userChoiceBeforeOptionsKeepsIt,pickedDocumentIsShownByItsOwnName,message
  "fax_stalls:stoppedUpload:fax stalled,stoppedUpload:fax unanswered"
  "fax_stops:stoppedUpload:fax cancelled,stoppedUpload:fax escaped"
  "message_uploads:stoppedUpload:message stalled,stoppedUpload:message unanswered,stoppedUpload:message cancelled")
foreach(_suite tst_fax_details tst_fax_send)
  quenridge_add_test(${_suite} SOURCES ${_faxsms}/${_suite}.cpp ${_faxsms}/faxsms_fixture.h LIBS app_faxsms test_world test_screenshot
    INCLUDES ${PROJECT_SOURCE_DIR}/plugins ${_parts_${_suite}})
endforeach()
quenridge_add_test(tst_fax_screenshots SOURCES ${_faxsms}/tst_fax_screenshots.cpp ${_faxsms}/faxsms_fixture.h
  LIBS app_faxsms test_world test_screenshot LABELS screenshots INCLUDES ${PROJECT_SOURCE_DIR}/plugins)
