# The shared row-actions delegate of every list whose rows carry actions.
set(_row_actions_app ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_ui PRIVATE
  ${_row_actions_app}/shared/components/row_actions.h ${_row_actions_app}/shared/components/row_actions.cpp
)
