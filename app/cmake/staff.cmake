# Staff: the employee list, the employee details and notes, the employee form.
quenridge_sources(app_staff
  modules/employees/staff_parts
  modules/employees/staff_form
  modules/employees/staff_routes
  modules/employees/employees_view_screen
  modules/employees/employee_details_screen
  modules/employees/employee_form_screen
)
# The picture of an employee note.
quenridge_sources(app_staff
  modules/employees/image_detail_screen.h
)
