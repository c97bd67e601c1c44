# Tickets: the lookups, what the ticket lists share, the staff ticket list and the ticket filter editor.
set(_tickets_app ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_tickets PRIVATE
  ${_tickets_app}/modules/ticket/ticket_lookups.h ${_tickets_app}/modules/ticket/ticket_lookups.cpp
  ${_tickets_app}/modules/ticket/ticket_list_screen.h ${_tickets_app}/modules/ticket/ticket_list_screen.cpp
  ${_tickets_app}/modules/ticket/ticket_view_screen.h ${_tickets_app}/modules/ticket/ticket_view_screen.cpp
  ${_tickets_app}/modules/filters/Ticket/ticket_create_filter_screen.h
  ${_tickets_app}/modules/filters/Ticket/ticket_create_filter_screen.cpp
)
# The ticket's add-note screen.
target_sources(app_tickets PRIVATE
  ${_tickets_app}/modules/ticket/ticket_note_create_screen.h ${_tickets_app}/modules/ticket/ticket_note_create_screen.cpp
)
