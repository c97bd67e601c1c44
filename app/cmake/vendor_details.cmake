# Vendors: the vendor details with its invoices, the invoice forms and the vendor forms.
set(_vendor_details_app ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_vendors PRIVATE
  ${_vendor_details_app}/modules/vendor/vendor_parts.h ${_vendor_details_app}/modules/vendor/vendor_parts.cpp
  ${_vendor_details_app}/modules/vendor/vendor_details_screen.h ${_vendor_details_app}/modules/vendor/vendor_details_screen.cpp
  ${_vendor_details_app}/modules/vendor/vendor_invoice_forms.h ${_vendor_details_app}/modules/vendor/vendor_invoice_forms.cpp
  ${_vendor_details_app}/modules/vendor/vendor_forms.h ${_vendor_details_app}/modules/vendor/vendor_forms.cpp
)
