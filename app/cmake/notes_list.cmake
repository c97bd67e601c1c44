# The notes list of the details screens (customer, lead, task, employee, ticket): model, delegate, view.
set(_notes_app ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_shell PRIVATE
  ${_notes_app}/shared/notes/notes_list.h ${_notes_app}/shared/notes/notes_list.cpp
)
