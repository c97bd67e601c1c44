# The add-note form of the details screens (lead and task notes).
set(_note_forms_app ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_shell PRIVATE
  ${_note_forms_app}/shared/screen_parts/add_note_screen.h ${_note_forms_app}/shared/screen_parts/add_note_screen.cpp
)
