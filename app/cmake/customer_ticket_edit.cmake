# Tickets: the customer-portal edit form and what the portal's two ticket forms share.
set(_customer_ticket_edit ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_tickets PRIVATE
  ${_customer_ticket_edit}/modules/customer_ticket/customer_ticket_form_parts.h
  ${_customer_ticket_edit}/modules/customer_ticket/customer_ticket_form_parts.cpp
  ${_customer_ticket_edit}/modules/customer_ticket/customer_ticket_edit_screen.h
  ${_customer_ticket_edit}/modules/customer_ticket/customer_ticket_edit_screen.cpp
)
