# Every screen opened by name over marked-up records: server text is shown as text. A program of its
# own: its file probe stands in for the C library's file calls.
get_property(walk_modules GLOBAL PROPERTY QUENRIDGE_MODULES)
quenridge_add_test(tst_plain_text_walk STANDALONE SOURCES ui/tst_plain_text_walk.cpp ui/screen_walk.h ui/file_probe.h ui/file_probe.cpp
  LIBS app_shell ${walk_modules} test_screenshot)
