# Faults mended in the landed core and shell: stores at rest, the change-log synchroniser, texts built
# from several values, sign-in defaults, and the shell screens.
quenridge_add_test(tst_mends_stores SOURCES ${CMAKE_CURRENT_LIST_DIR}/../mends/tst_mends_stores.cpp LIBS app_core test_world SQLite::SQLite3)
quenridge_add_test(tst_mends_sync SOURCES ${CMAKE_CURRENT_LIST_DIR}/../mends/tst_mends_sync.cpp LIBS app_core)
quenridge_add_test(tst_mends_texts SOURCES ${CMAKE_CURRENT_LIST_DIR}/../mends/tst_mends_texts.cpp LIBS app_core test_screenshot)
quenridge_add_test(tst_mends_signin SOURCES ${CMAKE_CURRENT_LIST_DIR}/../mends/tst_mends_signin.cpp LIBS app_shell
  DEFINITIONS QUENRIDGE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
quenridge_add_test(tst_mends_shell SOURCES ${CMAKE_CURRENT_LIST_DIR}/../mends/tst_mends_shell.cpp LIBS app_shell)
