# Module cache reads, a record read whole by its id, and the change-log synchroniser.
quenridge_sources(app_core
  Api/api_types
  Api/api_request
  Api/crud_api
  Api/sync_cache
  Api/whole_record
)
