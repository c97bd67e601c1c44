# The one shape of a form that writes a record, with its input lock, wheel guard and date picker.
quenridge_sources(app_shell
  shared/forms/form_screen
  shared/forms/input_lock
  shared/forms/stored_rows
  shared/forms/edit_forms
  shared/forms/send_rules
  shared/forms/unsent_text
)
