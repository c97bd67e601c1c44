# The add-note form of the details screens (lead and task notes).
quenridge_sources(app_shell
  shared/screen_parts/add_note_screen
)
