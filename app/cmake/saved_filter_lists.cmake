# The saved-filter rules of the module lists with chips (leads, tasks).
quenridge_sources(app_shell
  shared/list/saved_filter_list
)
