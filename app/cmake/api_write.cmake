# Generic create and edit, lookup lists, overview, saved filters, fax and schedule calls.
quenridge_sources(app_core
  Api/write_outcome
  Api/request_support
  Api/rate_limit
  Api/crud_api_write.cpp
  Api/crud_api_fax.cpp
  Api/get_list_api
  Api/overview_api
  modules/filters/cubit/filter
)
