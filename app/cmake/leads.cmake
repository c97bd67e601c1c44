# Leads and quotes: the lead list, forms, details and filter editor; the quote list, details and forms.
set(_leads_app ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_leads PRIVATE
  ${_leads_app}/modules/leads/lead_lookups.h ${_leads_app}/modules/leads/lead_lookups.cpp
  ${_leads_app}/modules/leads/leads_view_screen.h ${_leads_app}/modules/leads/leads_view_screen.cpp
  ${_leads_app}/modules/leads/leads_create_filter_screen.h ${_leads_app}/modules/leads/leads_create_filter_screen.cpp
  ${_leads_app}/modules/leads/lead_blocks.h ${_leads_app}/modules/leads/lead_blocks.cpp
  ${_leads_app}/modules/leads/lead_form.h ${_leads_app}/modules/leads/lead_form.cpp
  ${_leads_app}/modules/leads/leads_details_screen.h ${_leads_app}/modules/leads/leads_details_screen.cpp
  ${_leads_app}/modules/leads/quote_parts.h ${_leads_app}/modules/leads/quote_parts.cpp
  ${_leads_app}/modules/leads/quote_view_screen.h ${_leads_app}/modules/leads/quote_view_screen.cpp
  ${_leads_app}/modules/leads/quote_form.h ${_leads_app}/modules/leads/quote_form.cpp
  ${_leads_app}/modules/leads/leads.qrc
)
