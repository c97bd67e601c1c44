# A card that acts as one button, shared by the module screens.
quenridge_sources(app_ui
  shared/components/tap_card
)
