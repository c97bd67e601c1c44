# The list pattern every module list screen is built on: the record model and its search, the card
# grid, the page loader with the status rule, the list screen frame and the saved-filter strip.
set(_list_app ${CMAKE_CURRENT_LIST_DIR}/..)
# The record model holds no widgets and sits in the data layer, so that the generic table of the
# interface shell can be a view of it.
target_sources(app_core PRIVATE
  ${_list_app}/core/cache_events.h ${_list_app}/core/cache_events.cpp
  ${_list_app}/shared/list/record_list_model.h ${_list_app}/shared/list/record_list_model.cpp
)
target_sources(app_shell PRIVATE
  ${_list_app}/shared/list/record_list_loader.h ${_list_app}/shared/list/record_list_loader.cpp
  ${_list_app}/shared/list/card_grid_view.h ${_list_app}/shared/list/card_grid_view.cpp
  ${_list_app}/shared/list/module_list_screen.h ${_list_app}/shared/list/module_list_screen.cpp
  ${_list_app}/shared/list/saved_filter_strip.h ${_list_app}/shared/list/saved_filter_strip.cpp
)
