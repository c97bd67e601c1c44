# Fax and SMS: the SMS text encoding; the fax and SMS lists, the new-SMS form, the SMS conversation and
# the SMS filter editor against the devserver; pictures of them in English and Arabic.
set(_faxsms ${CMAKE_CURRENT_LIST_DIR}/../modules/faxsms)
quenridge_add_test(tst_sms_records SOURCES ${_faxsms}/tst_sms_records.cpp LIBS app_faxsms)
# The SMS conversation in parts, each far within its time-out on a loaded machine: the bubbles' lines, the
# rows at each width and the selectable text, and the rest of the conversation.
set(_parts_tst_sms_conversation PARTS
  lines:bubblesHoldTheirLines,everyLineBreakEndsALine
  widths:rowsStackAtEveryWidth,selectableBubbles,selectableTextIsThePaintedText
  conversation:openingMarksReadOnce,undecodableAndTitles,opensAtNewest,dateCard,choosers,choosersWithoutEmployeesOrStatus,input,send,composerLockedWhileSending,replyLeftWhileSending,closing)
foreach(_suite tst_fax_list tst_sms_create tst_sms_conversation tst_sms_list tst_sms_bubble_paint)
  quenridge_add_test(${_suite} SOURCES ${_faxsms}/${_suite}.cpp ${_faxsms}/faxsms_fixture.h LIBS app_faxsms test_world test_screenshot
    INCLUDES ${PROJECT_SOURCE_DIR}/plugins ${_parts_${_suite}})
endforeach()
quenridge_add_test(tst_faxsms_list_screenshots SOURCES ${_faxsms}/tst_faxsms_list_screenshots.cpp ${_faxsms}/faxsms_fixture.h
  LIBS app_faxsms test_world test_screenshot LABELS screenshots INCLUDES ${PROJECT_SOURCE_DIR}/plugins)
include(${CMAKE_CURRENT_LIST_DIR}/../fonts/font_sets.cmake)
# The SMS bubble's paint again with each set of fonts the test brings (tests/fonts/font_sets.h).
quenridge_add_font_set_tests(tst_sms_bubble_paint tests_fax_list)
