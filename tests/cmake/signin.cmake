# Sign-in records, roles and permissions, sign-in and sign-out, start-up.
quenridge_add_test(tst_signin_records SOURCES signin/tst_signin_records.cpp LIBS app_core test_world)
quenridge_add_test(tst_permissions SOURCES signin/tst_permissions.cpp LIBS app_shell test_world)
quenridge_add_test(tst_signin SOURCES signin/tst_signin.cpp LIBS app_shell test_world test_screenshot)
quenridge_add_test(tst_startup SOURCES signin/tst_startup.cpp signin/startup_runner.cpp LIBS app_shell test_world STANDALONE)
