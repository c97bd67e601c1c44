# The customer details screen and what it shares with other modules: in the core the child-record write
# and the invoice file download; in the shell the downloaded PDF as a screen shows it (the quotes show
# theirs so too), the labelled drop-down, the address row and the contact checks (the vendor forms use
# them too); in the customers module the screen, its tabs, the account
# summary card and the note form.
quenridge_sources(app_core
  shared/screen_parts/child_records
  shared/screen_parts/invoice_file
)
quenridge_sources(app_shell
  shared/screen_parts/pdf_download
  widgets/formFields/labelled_dropdown
  widgets/address/address_widget
  widgets/contact/contact_validators
)
quenridge_sources(app_customers
  modules/customer/customer_details_screen
  modules/customer/customer_details_tabs.cpp
  modules/customer/customer_detail_parts
  modules/customer/customer_note_create_screen
  modules/overview_widget/invoice_card_overview
)
