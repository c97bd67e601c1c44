# Module cache reads, the change-log synchroniser and the devserver endpoints they use.
quenridge_add_test(tst_cache_endpoints SOURCES Api/tst_cache_endpoints.cpp Api/cache_fixture.h LIBS app_core test_world)
quenridge_add_test(tst_crud_api SOURCES Api/tst_crud_api.cpp Api/cache_fixture.h LIBS app_core test_world)
quenridge_add_test(tst_sync_cache SOURCES Api/tst_sync_cache.cpp Api/cache_fixture.h LIBS app_core test_world)
