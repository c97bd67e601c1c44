# Vendors and services: the shared parts of the module's screens, the vendor list, the service catalogue
# and the service contacts.
set(_vendors_app ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_vendors PRIVATE
  ${_vendors_app}/modules/vendor/vendor_routes.h ${_vendors_app}/modules/vendor/vendor_routes.cpp
  ${_vendors_app}/modules/vendor/vendor_view_screen.h ${_vendors_app}/modules/vendor/vendor_view_screen.cpp
  ${_vendors_app}/modules/services/service_view_screen.h ${_vendors_app}/modules/services/service_view_screen.cpp
  ${_vendors_app}/modules/services/service_details_screen.h ${_vendors_app}/modules/services/service_details_screen.cpp
  ${_vendors_app}/modules/services/service_form_screen.h ${_vendors_app}/modules/services/service_form_screen.cpp
  ${_vendors_app}/modules/service_contact/service_contact_view_screen.h
  ${_vendors_app}/modules/service_contact/service_contact_view_screen.cpp
  ${_vendors_app}/modules/service_contact/service_contact_screens.h
  ${_vendors_app}/modules/service_contact/service_contact_screens.cpp
)
