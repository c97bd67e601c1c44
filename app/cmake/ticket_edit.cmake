# Tickets: the staff edit form and what the staff and portal ticket forms share.
set(_ticket_edit ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_tickets PRIVATE
  ${_ticket_edit}/modules/ticket/ticket_form_parts.h ${_ticket_edit}/modules/ticket/ticket_form_parts.cpp
  ${_ticket_edit}/modules/ticket/ticket_edit_screen.h ${_ticket_edit}/modules/ticket/ticket_edit_screen.cpp
)
