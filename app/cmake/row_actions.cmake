# The shared row-actions delegate of every list whose rows carry actions.
quenridge_sources(app_ui
  shared/components/row_actions
)
