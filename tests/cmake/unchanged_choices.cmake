# Every form's multi-select boxes and drop-downs given back the choice they hold: no change, the save
# sends what the untouched form sent; and the dialogs of a task's owners, an employee's roles and a
# team's members confirmed unchanged, cleared on purpose and ticked on a part of a record.
# Every form saved while its write path answers a page or a list where the call's answer belongs: never
# stored, never told as stored.
get_property(choice_modules GLOBAL PROPERTY QUENRIDGE_MODULES)
quenridge_add_test(tst_unchanged_choices STANDALONE SOURCES ui/tst_unchanged_choices.cpp ui/screen_walk.h
  LIBS app_shell ${choice_modules} test_screenshot)
quenridge_add_test(tst_reply_walk STANDALONE SOURCES ui/tst_reply_walk.cpp ui/screen_walk.h
  LIBS app_shell ${choice_modules} test_screenshot)
