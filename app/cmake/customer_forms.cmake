# Customers: the new-customer and edit forms over the shared customer fields and contact rows, and the
# two forms of a customer's service line; the signed-in customer's own invoice list.
quenridge_sources(app_customers
  modules/customer/customer_form
  modules/customer/customer_create_screen
  modules/customer/customer_edit_screen
  modules/customer/customer_service_screens
  modules/customer_invoices/customer_invoice_view_screen
)
