# What the entity lists (vendors, services, contacts, employees, teams) and their details screens and
# forms share, on top of the list pattern: record values, cards, pages, boxes and the send button.
set(_entity_app ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_shell PRIVATE
  ${_entity_app}/shared/list/entity_parts.h ${_entity_app}/shared/list/entity_parts.cpp
)
