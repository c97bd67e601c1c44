# Every form saved while its reply is held back, then closed before the reply comes; every edit form
# saved unchanged over a record with long texts and entries it cannot show, saved with its rows removed
# and its texts cleared, and saved over values of odd kinds; every stored text in odd forms saved
# untouched, and one field edited at a time; every edit form that stays open saved a second time, also
# after a field changed while the first save's reply was held (also under the sanitizers); every form
# saved with keys pressed while its reply is held. The longest walks run in parts of their own, each far
# from its time-out on a busy machine under the sanitizers.
get_property(walk_modules GLOBAL PROPERTY QUENRIDGE_MODULES)
quenridge_add_test(tst_form_walks STANDALONE SOURCES ui/tst_form_walks.cpp ui/screen_walk.h
  LIBS app_shell ${walk_modules} test_screenshot
  PARTS stored:editSendsWhatItHolds,clearedSendsNone,oddValuesGoBack,filterNameKeptWhole,everyForm
        untouched:untouchedGoesBackAsStored edits:oneEditChangesOneKey edits_other:oneEditChangesOneKeyOnTheOtherForms
        rules:everyKeyHasARule,untouchedGoesOutByItsRule dates:untouchedDatesGoOutByTheirRule
        numbers:untouchedNumbersGoOutByTheirRule
        second:secondSaveSendsWhatItShows,secondSaveCameBack
        second_other:secondSaveSendsWhatItShowsOnTheOtherForms,secondSaveCameBack
        typed:typedWhileSaving left:leftWhileSaving,leftWhileSavingTable,nothingToldAfterSignOut
        left_other:leftWhileSavingOnTheOtherForms,leftWhileSavingTable
        closed:onlyScreenUsableAfterStored)
