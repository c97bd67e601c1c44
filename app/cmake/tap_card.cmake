# A card that acts as one button, shared by the module screens.
set(_tap_card_app ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_ui PRIVATE
  ${_tap_card_app}/shared/components/tap_card.h ${_tap_card_app}/shared/components/tap_card.cpp
)
