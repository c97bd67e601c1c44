# Fax and SMS: the fax and SMS records, the fax conversation and message screens, the fax viewer and
# the new-fax and new-message forms.
quenridge_sources(app_faxsms
  modules/fax/fax_records
  modules/fax/fax_parts
  modules/fax/fax_attachments
  modules/fax/fax_details_screen
  modules/fax/fax_message_details_screen
  modules/fax/fax_view_screen
  modules/fax/fax_create_screen
  modules/fax/fax_message_create_screen
  modules/fax/fax.qrc
)
