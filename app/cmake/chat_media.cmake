# The chat's media and room profile: image viewer, voice recorder and player, shared chat parts.
target_sources(app_chat PRIVATE
  modules/chatV2/chat_avatar.h modules/chatV2/chat_avatar.cpp
  modules/chatV2/chat_icons.h modules/chatV2/chat_icons.cpp
  modules/chatV2/chat_images.h modules/chatV2/chat_images.cpp
  modules/chatV2/chat_parts.h modules/chatV2/chat_parts.cpp
  modules/chatV2/chat_spinner.h modules/chatV2/chat_spinner.cpp
  modules/chatV2/image_viewer_screen.h modules/chatV2/image_viewer_screen.cpp
  modules/chatV2/voice_recorder.h modules/chatV2/voice_recorder.cpp
  modules/chatV2/windows_audio_player_widget.h modules/chatV2/windows_audio_player_widget.cpp
  modules/chatV2/chat_profile_screen.h modules/chatV2/chat_profile_screen.cpp
)
target_include_directories(app_chat PRIVATE ${PROJECT_SOURCE_DIR}/plugins)
# The room's view and composer.
target_sources(app_chat PRIVATE
  modules/chatV2/chat_bubble_rules.h modules/chatV2/chat_bubble_rules.cpp
  modules/chatV2/chat_message_list.h modules/chatV2/chat_message_list.cpp
  modules/chatV2/chat_emoji_sheet.h modules/chatV2/chat_emoji_sheet.cpp
  modules/chatV2/chat_screen_view.cpp
  modules/chatV2/chat_composer.cpp
)
