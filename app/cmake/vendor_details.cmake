# Vendors: the vendor details with its invoices, the invoice forms and the vendor forms.
quenridge_sources(app_vendors
  modules/vendor/vendor_parts
  modules/vendor/vendor_details_screen
  modules/vendor/vendor_invoice_forms
  modules/vendor/vendor_forms
)
