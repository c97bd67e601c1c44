# Leads and quotes: the lead list, forms, details and filter editor; the quote list, details and forms.
quenridge_sources(app_leads
  modules/leads/lead_lookups
  modules/leads/leads_view_screen
  modules/leads/leads_create_filter_screen
  modules/leads/lead_blocks
  modules/leads/record_form
  modules/leads/lead_form
  modules/leads/leads_details_screen
  modules/leads/quote_parts
  modules/leads/quote_view_screen
  modules/leads/quote_form
  modules/leads/leads.qrc
)
