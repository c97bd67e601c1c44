# The staff ticket edit form, both staff forms under failures, and the pictures of the staff forms.
quenridge_add_test(tst_ticket_edit SOURCES modules/tickets/tst_ticket_edit.cpp
  LIBS app_tickets test_world test_screenshot
  INCLUDES ${PROJECT_SOURCE_DIR}/plugins)
