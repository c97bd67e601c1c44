# The list pattern of the module list screens.
quenridge_add_test(tst_list_pattern SOURCES shared/tst_list_pattern.cpp LIBS app_shell test_world test_screenshot)
quenridge_add_test(tst_sync_model SOURCES shared/tst_sync_model.cpp LIBS app_shell test_world)
