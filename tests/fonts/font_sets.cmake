# quenridge_add_font_set_tests(<suite> <program> [PARTS <part>:<function>,<function>... ...])
# Registers <suite> of <program> once more for each set of fonts a paint test brings (tests/fonts/font_sets.h),
# as <suite>_<set>: the suite itself runs with the machine's own fonts. With PARTS, as quenridge_add_test's,
# each set runs in those parts, <suite>_<set>_<part>.
function(quenridge_add_font_set_tests suite program)
  cmake_parse_arguments(T "" "" "PARTS" ${ARGN})
  foreach(set wide no_emoji one_font)
    set(QUENRIDGE_TEST_ENVIRONMENT ";QUENRIDGE_TEST_FONTS=${set}")
    _quenridge_add_parts(${suite}_${set} ${program} "" ${suite} "${T_PARTS}")
  endforeach()
endfunction()
