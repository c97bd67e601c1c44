# Module cache reads and the change-log synchroniser.
target_sources(app_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../Api/api_types.h
  ${CMAKE_CURRENT_LIST_DIR}/../Api/api_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../Api/api_request.h
  ${CMAKE_CURRENT_LIST_DIR}/../Api/api_request.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../Api/crud_api.h
  ${CMAKE_CURRENT_LIST_DIR}/../Api/crud_api.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../Api/sync_cache.h
  ${CMAKE_CURRENT_LIST_DIR}/../Api/sync_cache.cpp
)
