# The saved-filter rules of the module lists with chips (leads, tasks).
set(_saved_filter_app ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_shell PRIVATE
  ${_saved_filter_app}/shared/list/saved_filter_list.h ${_saved_filter_app}/shared/list/saved_filter_list.cpp
)
