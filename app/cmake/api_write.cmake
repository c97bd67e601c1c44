# Generic create and edit, lookup lists, overview, saved filters, fax and schedule calls.
target_sources(app_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../Api/write_outcome.h
  ${CMAKE_CURRENT_LIST_DIR}/../Api/write_outcome.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../Api/request_support.h
  ${CMAKE_CURRENT_LIST_DIR}/../Api/request_support.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../Api/rate_limit.h
  ${CMAKE_CURRENT_LIST_DIR}/../Api/rate_limit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../Api/crud_api_write.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../Api/crud_api_fax.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../Api/get_list_api.h
  ${CMAKE_CURRENT_LIST_DIR}/../Api/get_list_api.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../Api/overview_api.h
  ${CMAKE_CURRENT_LIST_DIR}/../Api/overview_api.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../modules/filters/cubit/filter.h
  ${CMAKE_CURRENT_LIST_DIR}/../modules/filters/cubit/filter.cpp
)
