# The real program started as a user starts it, on an X server, offscreen and on a Wayland compositor,
# watched by the frame probe of bench/startup; once more with a stored session, on a private keyring.
if(NOT WIN32)
  quenridge_add_test(tst_program_start SOURCES ${CMAKE_CURRENT_LIST_DIR}/../start/tst_program_start.cpp
    LIBS app_core Qt6::Widgets STANDALONE DEPENDS quenridge quenridge_app_libraries startup_probe
    DEFINITIONS QUENRIDGE_PROGRAM="$<TARGET_FILE:quenridge>" QUENRIDGE_FRAME_PROBE="$<TARGET_FILE:startup_probe>")
  add_test(NAME tst_program_start_signed_in
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../support/with_keyring.sh $<TARGET_FILE:tst_program_start> signedInStart)
  set_tests_properties(tst_program_start_signed_in PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUENRIDGE_TEST_MODE=1" TIMEOUT 300)

  # The real program walked faster than a person by a preloaded probe, on a private keyring.
  add_library(chaos_probe MODULE ${CMAKE_CURRENT_LIST_DIR}/../start/chaos_probe.cpp ${CMAKE_CURRENT_LIST_DIR}/../start/a11y_watch.cpp)
  target_link_libraries(chaos_probe PRIVATE Qt6::Widgets Qt6::Test)
  find_package(Qt6 REQUIRED COMPONENTS DBus)
  quenridge_add_test(tst_real_chaos SOURCES ${CMAKE_CURRENT_LIST_DIR}/../start/tst_real_chaos.cpp
    LIBS app_core Qt6::Widgets Qt6::DBus Qt6::Network STANDALONE DEPENDS quenridge quenridge_app_libraries chaos_probe
    DEFINITIONS QUENRIDGE_PROGRAM="$<TARGET_FILE:quenridge>" QUENRIDGE_CHAOS_PROBE="$<TARGET_FILE:chaos_probe>")
  add_test(NAME tst_real_chaos_walk COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../start/own_network.sh bash ${CMAKE_CURRENT_LIST_DIR}/../support/with_keyring.sh $<TARGET_FILE:tst_real_chaos>)
  set_tests_properties(tst_real_chaos_walk PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUENRIDGE_TEST_MODE=1" TIMEOUT 300)
  # Once more on a Wayland compositor that has no seat, as a headless or scripted session has.
  add_test(NAME tst_real_chaos_walk_wayland COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../start/own_network.sh bash ${CMAKE_CURRENT_LIST_DIR}/../support/with_keyring.sh $<TARGET_FILE:tst_real_chaos>)
  set_tests_properties(tst_real_chaos_walk_wayland PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUENRIDGE_TEST_MODE=1;CHAOS_PLATFORM=wayland" TIMEOUT 300)
endif()

# What a reader on the accessibility bus is told of a scroll area whose parts change between two questions.
quenridge_add_test(tst_scroll_area_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/../start/tst_scroll_area_reader.cpp LIBS app_ui)
