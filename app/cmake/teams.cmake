# Staff: the team list and details, the team form, the signed-in employee's teams.
quenridge_sources(app_staff
  modules/employee_team/teams_view_screen
  modules/employee_team/team_details_screen
  modules/employee_team/team_form_screen
  modules/manager/teams_information_screen
)
