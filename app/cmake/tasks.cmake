# Tasks and time: the task list and the task filter editor, the task forms and details, the schedule
# with its day details, timesheets and time-off requests on one month calendar; in the shell
# the labelled single-choice field the forms share.
quenridge_sources(app_tasks
  modules/task/task_view_screen
  modules/task/task_create_filter_screen
  modules/task/task_details_screen
  modules/task/task_form
  modules/task/tasks.qrc
  modules/task/task_parts
  widgets/calendar/month_calendar
  models/timeoff/type_leave
  modules/schedule/schedule_view_screen
  modules/schedule/day_details_screen
  modules/timesheet/timesheet_view_screen
  modules/timeoff/new_availability_request_screen
  modules/timeoff/availability_request_dialog
)
quenridge_sources(app_shell
  widgets/formFields/dropdown_field
)
