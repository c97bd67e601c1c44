# Every note screen of a details screen over every end of its note, the screen kept, closed or signed out of.
get_property(note_modules GLOBAL PROPERTY QUENRIDGE_MODULES)
quenridge_add_test(tst_note_screens STANDALONE SOURCES ui/tst_note_screens.cpp LIBS app_shell ${note_modules} test_screenshot)
