# The chat room: message bodies and entries, the room's message flow.
quenridge_sources(app_chat
  modules/chatV2/chat_message
  modules/chatV2/chat_screen
)
