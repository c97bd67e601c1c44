# Tasks and time: the task list and the task filter editor, the task forms and details; in the shell
# the labelled single-choice field the forms share.
set(_tasks_app ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_tasks PRIVATE
  ${_tasks_app}/modules/task/task_view_screen.h ${_tasks_app}/modules/task/task_view_screen.cpp
  ${_tasks_app}/modules/task/task_create_filter_screen.h ${_tasks_app}/modules/task/task_create_filter_screen.cpp
  ${_tasks_app}/modules/task/task_details_screen.h ${_tasks_app}/modules/task/task_details_screen.cpp
  ${_tasks_app}/modules/task/task_form.h ${_tasks_app}/modules/task/task_form.cpp
  ${_tasks_app}/modules/task/tasks.qrc
)
target_sources(app_shell PRIVATE
  ${_tasks_app}/widgets/formFields/dropdown_field.h ${_tasks_app}/widgets/formFields/dropdown_field.cpp
)
