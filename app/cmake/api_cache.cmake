# Module cache reads and the change-log synchroniser.
quenridge_sources(app_core
  Api/api_types
  Api/api_request
  Api/crud_api
  Api/sync_cache
)
