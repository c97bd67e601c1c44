# Fax and SMS: the fax and SMS records, the fax conversation and message screens, the fax viewer and
# the new-fax and new-message forms.
set(_fax ${CMAKE_CURRENT_LIST_DIR}/../modules/fax)
target_sources(app_faxsms PRIVATE
  ${_fax}/fax_records.h ${_fax}/fax_records.cpp
  ${_fax}/fax_parts.h ${_fax}/fax_parts.cpp
  ${_fax}/fax_attachments.h ${_fax}/fax_attachments.cpp
  ${_fax}/fax_details_screen.h ${_fax}/fax_details_screen.cpp
  ${_fax}/fax_message_details_screen.h ${_fax}/fax_message_details_screen.cpp
  ${_fax}/fax_view_screen.h ${_fax}/fax_view_screen.cpp
  ${_fax}/fax_create_screen.h ${_fax}/fax_create_screen.cpp
  ${_fax}/fax_message_create_screen.h ${_fax}/fax_message_create_screen.cpp
  ${_fax}/fax.qrc
)
