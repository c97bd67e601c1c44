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
