# The staff ticket edit form, both staff forms under failures, and the pictures of the staff forms.
# In parts, each far within its time-out on a loaded machine: the form and its refused saves, and each
# form's uploads that stall or are stopped.
set(_failures "")
foreach(_form create edit)
  foreach(_answer 422 500 429 "no connection" "connection lost during an upload")
    string(APPEND _failures ",failures:${_form} ${_answer}")
  endforeach()
endforeach()
quenridge_add_test(tst_ticket_edit SOURCES modules/tickets/tst_ticket_edit.cpp
  LIBS app_tickets test_world test_screenshot
  INCLUDES ${PROJECT_SOURCE_DIR}/plugins
  PARTS "form:heldChoices,oddEntries,content,attachments,blockedSaves,pictures${_failures}"
        "create_uploads:failures:create upload stalls mid-body,failures:create upload cancelled,failures:create upload cancelled with Escape"
        "edit_uploads:failures:edit upload stalls mid-body,failures:edit upload cancelled,failures:edit upload cancelled with Escape")
