# Sign-in records, roles and permissions, sign-in and sign-out, start-up.
quenridge_add_test(tst_signin_records SOURCES signin/tst_signin_records.cpp LIBS app_core test_world)
quenridge_add_test(tst_permissions SOURCES signin/tst_permissions.cpp LIBS app_shell test_world)
quenridge_add_test(tst_signin SOURCES signin/tst_signin.cpp LIBS app_shell test_world test_screenshot)
quenridge_add_test(tst_startup SOURCES signin/tst_startup.cpp signin/startup_runner.cpp LIBS app_shell test_world STANDALONE)
# The application library the program loads at start needs none of the libraries that are loaded on
# first use (the dashboard chart, the chat socket, the log export's ZIP writer).
find_program(QUENRIDGE_READELF readelf)
if(QUENRIDGE_READELF AND NOT WIN32)
  add_test(NAME tst_startup_libraries
    COMMAND sh -c "! '${QUENRIDGE_READELF}' -d '$<TARGET_FILE:app>' | grep -E 'NEEDED.*(Qt6Charts|Qt6WebSockets|Qt6Multimedia|libzip)'")
endif()
