# The customer details screen and what it shares with other modules: in the core the child-record write
# and the invoice file download; in the shell the labelled drop-down, the address row and the contact
# checks (the vendor forms use them too); in the customers module the screen, its tabs, the account
# summary card and the note form.
set(_details_app ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_core PRIVATE
  ${_details_app}/shared/screen_parts/child_records.h ${_details_app}/shared/screen_parts/child_records.cpp
  ${_details_app}/shared/screen_parts/invoice_file.h ${_details_app}/shared/screen_parts/invoice_file.cpp
)
target_sources(app_shell PRIVATE
  ${_details_app}/widgets/formFields/labelled_dropdown.h ${_details_app}/widgets/formFields/labelled_dropdown.cpp
  ${_details_app}/widgets/address/address_widget.h ${_details_app}/widgets/address/address_widget.cpp
  ${_details_app}/widgets/contact/contact_validators.h ${_details_app}/widgets/contact/contact_validators.cpp
)
target_sources(app_customers PRIVATE
  ${_details_app}/modules/customer/customer_details_screen.h ${_details_app}/modules/customer/customer_details_screen.cpp
  ${_details_app}/modules/customer/customer_details_tabs.cpp
  ${_details_app}/modules/customer/customer_detail_parts.h ${_details_app}/modules/customer/customer_detail_parts.cpp
  ${_details_app}/modules/customer/customer_note_create_screen.h ${_details_app}/modules/customer/customer_note_create_screen.cpp
  ${_details_app}/modules/overview_widget/invoice_card_overview.h ${_details_app}/modules/overview_widget/invoice_card_overview.cpp
)
