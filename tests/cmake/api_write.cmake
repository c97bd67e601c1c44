# Generic create and edit, lookup lists, overview, saved filters, fax and schedule calls.
quenridge_add_test(tst_write_crud SOURCES Api/tst_write_fixture.h Api/tst_write_screen.h Api/tst_write_crud.cpp LIBS app_ui test_world)
quenridge_add_test(tst_filter_calls SOURCES Api/tst_write_fixture.h Api/tst_filter_calls.cpp LIBS app_core test_world)
quenridge_add_test(tst_lookup_lists SOURCES Api/tst_write_fixture.h Api/tst_lookup_lists.cpp LIBS app_core test_world)
quenridge_add_test(tst_fax_calls SOURCES Api/tst_write_fixture.h Api/tst_fax_calls.cpp LIBS app_core test_world)
quenridge_add_test(tst_write_replies SOURCES Api/tst_write_fixture.h Api/tst_write_screen.h Api/tst_write_replies.cpp LIBS app_ui test_world)
