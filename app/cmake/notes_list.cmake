# The notes list of the details screens (customer, lead, task, employee, ticket): model, delegate, view.
quenridge_sources(app_shell
  shared/notes/notes_list
)
