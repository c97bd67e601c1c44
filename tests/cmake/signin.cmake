# Sign-in records, roles and permissions, sign-in and sign-out, start-up.
quenridge_add_test(tst_signin_records SOURCES signin/tst_signin_records.cpp LIBS app_core)
