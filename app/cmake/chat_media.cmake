# The chat's media and room profile: image viewer, voice recorder and player, shared chat parts.
quenridge_sources(app_chat
  modules/chatV2/chat_avatar
  modules/chatV2/chat_icons
  modules/chatV2/chat_images
  modules/chatV2/chat_parts
  modules/chatV2/chat_spinner
  modules/chatV2/image_viewer_screen
  modules/chatV2/voice_recorder
  modules/chatV2/windows_audio_player_widget
  modules/chatV2/chat_profile_screen
)
target_include_directories(app_chat PRIVATE ${PROJECT_SOURCE_DIR}/plugins)
# The room's view and composer.
quenridge_sources(app_chat
  modules/chatV2/chat_bubble_rules
  modules/chatV2/chat_message_list
  modules/chatV2/chat_emoji_sheet
  modules/chatV2/chat_screen_view.cpp
  modules/chatV2/chat_composer.cpp
)
