# Tickets: the customer-portal edit form.
set(_customer_ticket_edit ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_tickets PRIVATE
  ${_customer_ticket_edit}/modules/customer_ticket/customer_ticket_edit_screen.h
  ${_customer_ticket_edit}/modules/customer_ticket/customer_ticket_edit_screen.cpp
)
