# The chat room: message bodies and entries, the room's message flow.
target_sources(app_chat PRIVATE
  modules/chatV2/chat_message.h modules/chatV2/chat_message.cpp
  modules/chatV2/chat_screen.h modules/chatV2/chat_screen.cpp
)
