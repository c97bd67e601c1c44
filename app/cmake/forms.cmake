# The one shape of a form that writes a record, with its wheel guard and date picker.
target_sources(app_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../shared/forms/form_screen.h ${CMAKE_CURRENT_LIST_DIR}/../shared/forms/form_screen.cpp
)
