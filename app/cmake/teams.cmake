# Staff: the team list and details, the team form, the signed-in employee's teams.
set(_teams_app ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_staff PRIVATE
  ${_teams_app}/modules/employee_team/team_routes.h ${_teams_app}/modules/employee_team/team_routes.cpp
  ${_teams_app}/modules/employee_team/teams_view_screen.h ${_teams_app}/modules/employee_team/teams_view_screen.cpp
  ${_teams_app}/modules/employee_team/team_details_screen.h ${_teams_app}/modules/employee_team/team_details_screen.cpp
  ${_teams_app}/modules/employee_team/team_form_screen.h ${_teams_app}/modules/employee_team/team_form_screen.cpp
  ${_teams_app}/modules/manager/teams_information_screen.h ${_teams_app}/modules/manager/teams_information_screen.cpp
)
