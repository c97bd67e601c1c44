# Tickets: the customer portal's edit form, and both portal forms against failing saves.
quenridge_add_test(tst_customer_ticket_edit SOURCES modules/tickets/tst_customer_ticket_edit.cpp
  LIBS app_tickets test_world test_screenshot
  INCLUDES ${PROJECT_SOURCE_DIR}/plugins)
