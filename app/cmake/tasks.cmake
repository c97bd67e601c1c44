# Tasks and time: the task list and the task filter editor, the task forms and details, the schedule
# with its day details, timesheets and time-off requests on one month calendar; in the shell
# the labelled single-choice field the forms share.
set(_tasks_app ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_tasks PRIVATE
  ${_tasks_app}/modules/task/task_view_screen.h ${_tasks_app}/modules/task/task_view_screen.cpp
  ${_tasks_app}/modules/task/task_create_filter_screen.h ${_tasks_app}/modules/task/task_create_filter_screen.cpp
  ${_tasks_app}/modules/task/task_details_screen.h ${_tasks_app}/modules/task/task_details_screen.cpp
  ${_tasks_app}/modules/task/task_form.h ${_tasks_app}/modules/task/task_form.cpp
  ${_tasks_app}/modules/task/tasks.qrc
  ${_tasks_app}/modules/task/task_parts.h ${_tasks_app}/modules/task/task_parts.cpp
  ${_tasks_app}/widgets/calendar/month_calendar.h ${_tasks_app}/widgets/calendar/month_calendar.cpp
  ${_tasks_app}/models/timeoff/type_leave.h ${_tasks_app}/models/timeoff/type_leave.cpp
  ${_tasks_app}/modules/schedule/schedule_view_screen.h ${_tasks_app}/modules/schedule/schedule_view_screen.cpp
  ${_tasks_app}/modules/schedule/day_details_screen.h ${_tasks_app}/modules/schedule/day_details_screen.cpp
  ${_tasks_app}/modules/timesheet/timesheet_view_screen.h ${_tasks_app}/modules/timesheet/timesheet_view_screen.cpp
  ${_tasks_app}/modules/timeoff/new_availability_request_screen.h ${_tasks_app}/modules/timeoff/new_availability_request_screen.cpp
  ${_tasks_app}/modules/timeoff/availability_request_dialog.h ${_tasks_app}/modules/timeoff/availability_request_dialog.cpp
)
target_sources(app_shell PRIVATE
  ${_tasks_app}/widgets/formFields/dropdown_field.h ${_tasks_app}/widgets/formFields/dropdown_field.cpp
)
