# The notes list of the details screens.
quenridge_add_test(tst_notes_list SOURCES shared/tst_notes_list.cpp LIBS app_shell test_screenshot)
