# Fax and SMS: the fax conversations list and the disabled-service page the fax and SMS lists share.
set(_fax ${CMAKE_CURRENT_LIST_DIR}/../modules/fax)
target_sources(app_faxsms PRIVATE
  ${_fax}/fax_disabled_screen.h ${_fax}/fax_disabled_screen.cpp
)
# The new-SMS form.
set(_sms ${CMAKE_CURRENT_LIST_DIR}/../modules/sms_chat)
target_sources(app_faxsms PRIVATE
  ${_sms}/SmsChat_create_screen.h ${_sms}/SmsChat_create_screen.cpp
)
# The SMS conversation with its text encoding, the SMS filter editor and the SMS conversations list.
set(_smsFilter ${CMAKE_CURRENT_LIST_DIR}/../modules/filters/smsChat)
target_sources(app_faxsms PRIVATE
  ${_sms}/sms_text.h ${_sms}/sms_text.cpp
  ${_sms}/SmsChat_details_screen.h ${_sms}/SmsChat_details_screen.cpp
  ${_sms}/sms_disabled_screen.h ${_sms}/sms_disabled_screen.cpp
  ${_sms}/SmsChat_view_screen.h ${_sms}/SmsChat_view_screen.cpp
  ${_smsFilter}/sms_chat_create_filter_screen.h ${_smsFilter}/sms_chat_create_filter_screen.cpp
)
