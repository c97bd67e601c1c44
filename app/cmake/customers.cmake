# Customers: the list screen and the lookups of the customer screens.
quenridge_sources(app_customers
  modules/customer/customer_lookups
  modules/customer/customer_view_screen
)
target_include_directories(app_customers PRIVATE ${PROJECT_SOURCE_DIR}/plugins)
