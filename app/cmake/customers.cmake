# Customers: the list screen and the lookups of the customer screens.
set(_customers_app ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_customers PRIVATE
  ${_customers_app}/modules/customer/customer_lookups.h ${_customers_app}/modules/customer/customer_lookups.cpp
  ${_customers_app}/modules/customer/customer_view_screen.h ${_customers_app}/modules/customer/customer_view_screen.cpp
)
target_include_directories(app_customers PRIVATE ${PROJECT_SOURCE_DIR}/plugins)
