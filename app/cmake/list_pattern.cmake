# The list pattern every module list screen is built on: the record model and its search, the card
# grid, the page loader with the status rule, the list screen frame and the saved-filter strip.
# The record model holds no widgets and sits in the data layer, so that the generic table of the
# interface shell can be a view of it.
quenridge_sources(app_core
  core/cache_events
  shared/list/record_list_model
)
quenridge_sources(app_shell
  shared/list/record_list_loader
  shared/list/card_grid_view
  shared/list/module_list_screen
  shared/list/saved_filter_strip
)
