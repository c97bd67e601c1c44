# Staff: the team list and details, the team form, the signed-in employee's teams.
quenridge_add_test(tst_teams_view_screen SOURCES modules/staff/tst_teams_view_screen.cpp
  LIBS app_staff test_world test_screenshot)
quenridge_add_test(tst_team_form SOURCES modules/staff/tst_team_form.cpp
  LIBS app_staff test_world test_screenshot)
quenridge_add_test(tst_teams_information SOURCES modules/staff/tst_teams_information.cpp
  LIBS app_staff test_world test_screenshot)
