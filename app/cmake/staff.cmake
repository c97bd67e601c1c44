# Staff: the employee list, the employee details and notes, the employee form.
set(_staff_app ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_staff PRIVATE
  ${_staff_app}/modules/employees/staff_parts.h ${_staff_app}/modules/employees/staff_parts.cpp
  ${_staff_app}/modules/employees/employee_routes.h ${_staff_app}/modules/employees/employee_routes.cpp
  ${_staff_app}/modules/employees/employees_view_screen.h ${_staff_app}/modules/employees/employees_view_screen.cpp
  ${_staff_app}/modules/employees/employee_details_screen.h ${_staff_app}/modules/employees/employee_details_screen.cpp
  ${_staff_app}/modules/employees/employee_form_screen.h ${_staff_app}/modules/employees/employee_form_screen.cpp
)
# The picture of an employee note.
target_sources(app_staff PRIVATE ${_staff_app}/modules/employees/image_detail_screen.h)
