# Tickets: the ticket form (staff and portal, create and edit), the staff edit form and their parts.
quenridge_sources(app_tickets
  modules/ticket/ticket_form_parts
  modules/ticket/ticket_form
  modules/ticket/ticket_edit_screen
)
