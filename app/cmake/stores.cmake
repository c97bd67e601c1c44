# Preferences store, local document store, file logger and the account HTTP client.
quenridge_sources(app_core
  shared/local/known_folders
  shared/local/disk_queue
  shared/local/kv_file
  shared/local/secret_vault
  shared/local/cache_helper
  shared/local/hive_service
  shared/local/app_logger
  shared/network/remote/dio_helper
)
target_link_libraries(app_core PRIVATE SQLite::SQLite3 qt6keychain)
