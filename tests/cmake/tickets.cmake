# Tickets: the lookups, the ticket list and the filter editor.
quenridge_add_test(tst_ticket_lookups SOURCES modules/tickets/tst_ticket_lookups.cpp
  LIBS app_tickets test_world)
quenridge_add_test(tst_ticket_view_screen SOURCES modules/tickets/tst_ticket_view_screen.cpp
  LIBS app_tickets test_world test_screenshot)
quenridge_add_test(tst_ticket_filter_editor SOURCES modules/tickets/tst_ticket_filter_editor.cpp
  LIBS app_tickets test_world test_screenshot)
quenridge_add_test(tst_ticket_note_create SOURCES modules/tickets/tst_ticket_note_create.cpp
  LIBS app_tickets test_world test_screenshot)
# The ticket details (staff and customer portal), the media viewers and the portal list.
quenridge_add_test(tst_ticket_details SOURCES modules/tickets/tst_ticket_details.cpp
  LIBS app_tickets test_world test_screenshot)
quenridge_add_test(tst_ticket_media SOURCES modules/tickets/tst_ticket_media.cpp
  LIBS app_tickets test_world test_screenshot)
quenridge_add_test(tst_customer_tickets SOURCES modules/tickets/tst_customer_tickets.cpp
  LIBS app_tickets test_world test_screenshot)
quenridge_add_test(tst_ticket_attachments SOURCES modules/tickets/tst_ticket_attachments.cpp
  LIBS app_tickets test_world test_screenshot INCLUDES ${PROJECT_SOURCE_DIR}/plugins)
