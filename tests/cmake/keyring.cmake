# The credential store for real. One program, run twice: tst_keyring on the in-memory fallback of a
# test run, tst_keyring_store on a private gnome-keyring Secret Service (tests/support/with_keyring.sh
# starts a D-Bus session bus of its own and the daemon, unlocked with a throwaway password).
find_package(Qt6 REQUIRED COMPONENTS DBus)
quenridge_add_test(tst_keyring
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../keyring/tst_keyring.cpp ${CMAKE_CURRENT_LIST_DIR}/../keyring/keyring_runner.cpp
  LIBS app_shell test_world Qt6::DBus STANDALONE)
add_test(NAME tst_keyring_store
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../support/with_keyring.sh $<TARGET_FILE:tst_keyring>)
set_tests_properties(tst_keyring_store PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUENRIDGE_TEST_MODE=1"
  TIMEOUT 300)
# Whatever a command run on the private keyring leaves running ends with the run.
add_test(NAME tst_with_keyring COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../support/tst_with_keyring.sh)
set_tests_properties(tst_with_keyring PROPERTIES TIMEOUT 60)
