# Tickets: the customer-portal edit form.
quenridge_sources(app_tickets
  modules/customer_ticket/customer_ticket_edit_screen
)
