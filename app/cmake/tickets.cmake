# Tickets: the lookups, what the ticket lists share, the staff ticket list and the ticket filter editor.
quenridge_sources(app_tickets
  modules/ticket/ticket_lookups
  modules/ticket/ticket_list_screen
  modules/ticket/ticket_view_screen
  modules/filters/Ticket/ticket_create_filter_screen
)
# The ticket's add-note screen.
quenridge_sources(app_tickets
  modules/ticket/ticket_note_create_screen
)
