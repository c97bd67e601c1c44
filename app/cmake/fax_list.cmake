# Fax and SMS: the fax conversations list and the disabled-service page the fax and SMS lists share.
quenridge_sources(app_faxsms
  modules/fax/fax_disabled_screen
)
# The new-SMS form.
quenridge_sources(app_faxsms
  modules/sms_chat/SmsChat_create_screen
)
# The SMS conversation with its text encoding, the SMS filter editor and the SMS conversations list.
quenridge_sources(app_faxsms
  modules/sms_chat/sms_text
  modules/sms_chat/SmsChat_details_screen
  modules/sms_chat/sms_disabled_screen
  modules/sms_chat/SmsChat_view_screen
  modules/filters/smsChat/sms_chat_create_filter_screen
)
