# Vendors and services: the shared parts of the module's screens, the vendor list, the service catalogue
# and the service contacts.
quenridge_sources(app_vendors
  modules/vendor/vendor_routes
  modules/vendor/vendor_view_screen
  modules/services/service_view_screen
  modules/services/service_details_screen
  modules/services/service_form_screen
  modules/service_contact/service_contact_view_screen
  modules/service_contact/service_contact_screens
)
