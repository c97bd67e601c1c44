# Tickets: the details screens (staff and customer portal), the media viewers and the portal list. The
# zoomable picture and the note-picture page live in the shell, which the staff module uses too.
set(_ticket_details ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_shell PRIVATE
  ${_ticket_details}/widgets/media/zoomable_image_view.h ${_ticket_details}/widgets/media/zoomable_image_view.cpp
  ${_ticket_details}/widgets/media/image_detail_page.h ${_ticket_details}/widgets/media/image_detail_page.cpp
)
target_sources(app_tickets PRIVATE
  ${_ticket_details}/modules/ticket/ticket_detail_parts.h ${_ticket_details}/modules/ticket/ticket_detail_parts.cpp
  ${_ticket_details}/modules/ticket/ticket_details_page.h ${_ticket_details}/modules/ticket/ticket_details_page.cpp
  ${_ticket_details}/modules/ticket/ticket_details_screen.h ${_ticket_details}/modules/ticket/ticket_details_screen.cpp
  ${_ticket_details}/modules/ticket/ticket_media_screens.h ${_ticket_details}/modules/ticket/ticket_media_screens.cpp
  ${_ticket_details}/modules/customer_ticket/customer_ticket_view_screen.h
  ${_ticket_details}/modules/customer_ticket/customer_ticket_view_screen.cpp
  ${_ticket_details}/modules/customer_ticket/customer_ticket_details_screen.h
  ${_ticket_details}/modules/customer_ticket/customer_ticket_details_screen.cpp
)
# The forms' attachments: the attach area, the sheet, the picked lists and the one-file uploads.
target_sources(app_tickets PRIVATE
  ${_ticket_details}/modules/ticket/ticket_attachments.h ${_ticket_details}/modules/ticket/ticket_attachments.cpp
  ${_ticket_details}/modules/ticket/tickets.qrc
  ${_ticket_details}/modules/customer_ticket/customer_ticket_create_screen.h
  ${_ticket_details}/modules/customer_ticket/customer_ticket_create_screen.cpp
  ${_ticket_details}/modules/ticket/ticket_create_screen.h ${_ticket_details}/modules/ticket/ticket_create_screen.cpp
)
