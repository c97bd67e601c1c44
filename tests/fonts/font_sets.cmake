# quenridge_add_font_set_tests(<suite> <program>)
# Registers <suite> of <program> once more for each set of fonts a paint test brings (tests/fonts/font_sets.h),
# as <suite>_<set>: the suite itself runs with the machine's own fonts.
function(quenridge_add_font_set_tests suite program)
  foreach(set wide no_emoji one_font)
    add_test(NAME ${suite}_${set} COMMAND ${program} ${suite})
    set_tests_properties(${suite}_${set} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUENRIDGE_TEST_MODE=1;QUENRIDGE_TEST_FONTS=${set}"
      TIMEOUT 300)
  endforeach()
endfunction()
