# Preferences store, local document store, file logger and the account HTTP client.
target_sources(app_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../shared/local/known_folders.h
  ${CMAKE_CURRENT_LIST_DIR}/../shared/local/known_folders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../shared/local/disk_queue.h
  ${CMAKE_CURRENT_LIST_DIR}/../shared/local/disk_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../shared/local/kv_file.h
  ${CMAKE_CURRENT_LIST_DIR}/../shared/local/kv_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../shared/local/secret_vault.h
  ${CMAKE_CURRENT_LIST_DIR}/../shared/local/secret_vault.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../shared/local/cache_helper.h
  ${CMAKE_CURRENT_LIST_DIR}/../shared/local/cache_helper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../shared/local/hive_service.h
  ${CMAKE_CURRENT_LIST_DIR}/../shared/local/hive_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../shared/local/app_logger.h
  ${CMAKE_CURRENT_LIST_DIR}/../shared/local/app_logger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../shared/network/remote/dio_helper.h
  ${CMAKE_CURRENT_LIST_DIR}/../shared/network/remote/dio_helper.cpp
)
target_link_libraries(app_core PRIVATE SQLite::SQLite3 qt6keychain)
