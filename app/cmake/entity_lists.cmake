# What the entity lists (vendors, services, contacts, employees, teams) and their details screens and
# forms share, on top of the list pattern: record values, cards, pages, boxes and the send button.
quenridge_sources(app_shell
  shared/list/entity_parts
)
