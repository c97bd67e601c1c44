# Customers: the new-customer and edit forms over the shared customer fields and contact rows, and the
# two forms of a customer's service line; the signed-in customer's own invoice list.
set(_forms_app ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_customers PRIVATE
  ${_forms_app}/modules/customer/customer_form.h ${_forms_app}/modules/customer/customer_form.cpp
  ${_forms_app}/modules/customer/customer_create_screen.h ${_forms_app}/modules/customer/customer_create_screen.cpp
  ${_forms_app}/modules/customer/customer_edit_screen.h ${_forms_app}/modules/customer/customer_edit_screen.cpp
  ${_forms_app}/modules/customer/customer_service_screens.h ${_forms_app}/modules/customer/customer_service_screens.cpp
  ${_forms_app}/modules/customer_invoices/customer_invoice_view_screen.h
  ${_forms_app}/modules/customer_invoices/customer_invoice_view_screen.cpp
)
