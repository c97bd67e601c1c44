# Tickets: the details screens (staff and customer portal), the media viewers and the portal list. The
# zoomable picture and the note-picture page live in the shell, which the staff module uses too.
quenridge_sources(app_shell
  widgets/media/zoomable_image_view
  widgets/media/image_detail_page
)
quenridge_sources(app_tickets
  modules/ticket/ticket_detail_parts
  modules/ticket/ticket_details_page
  modules/ticket/ticket_details_screen
  modules/ticket/ticket_media_screens
  modules/customer_ticket/customer_ticket_view_screen
  modules/customer_ticket/customer_ticket_details_screen
)
# The forms' attachments: the attach area, the sheet, the picked lists and the one-file uploads.
quenridge_sources(app_tickets
  modules/ticket/ticket_attachments
  modules/ticket/tickets.qrc
  modules/customer_ticket/customer_ticket_create_screen
  modules/ticket/ticket_create_screen
)
