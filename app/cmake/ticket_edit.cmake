# Tickets: the ticket form (staff and portal, create and edit), the staff edit form and their parts.
set(_ticket_edit ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_tickets PRIVATE
  ${_ticket_edit}/modules/ticket/ticket_form_parts.h ${_ticket_edit}/modules/ticket/ticket_form_parts.cpp
  ${_ticket_edit}/modules/ticket/ticket_form.h ${_ticket_edit}/modules/ticket/ticket_form.cpp
  ${_ticket_edit}/modules/ticket/ticket_edit_screen.h ${_ticket_edit}/modules/ticket/ticket_edit_screen.cpp
)
