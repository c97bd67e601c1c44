# Preferences store, document store, file logger, credentials at rest, account client.
quenridge_add_test(tst_cache_helper SOURCES ${CMAKE_CURRENT_LIST_DIR}/../shared/local/tst_cache_helper.cpp LIBS app_core test_world)
quenridge_add_test(tst_hive_service SOURCES ${CMAKE_CURRENT_LIST_DIR}/../shared/local/tst_hive_service.cpp LIBS app_core test_world SQLite::SQLite3)
quenridge_add_test(tst_app_logger SOURCES ${CMAKE_CURRENT_LIST_DIR}/../shared/local/tst_app_logger.cpp LIBS app_core test_world)
quenridge_add_test(tst_secrets_at_rest SOURCES ${CMAKE_CURRENT_LIST_DIR}/../shared/local/tst_secrets_at_rest.cpp LIBS app_core test_world)
quenridge_add_test(tst_dio_helper SOURCES ${CMAKE_CURRENT_LIST_DIR}/../shared/network/tst_dio_helper.cpp LIBS app_core test_world)
