# The chat home (rooms and contacts), new direct message and new group, and the rows they share.
quenridge_sources(app_chat
  modules/chatV2/chat_rows
  modules/chatV2/chat_list_screen
  modules/chatV2/chat_list_view.cpp
  modules/chat/chat_create_screen
  modules/chat/chat_list_users
  modules/chat/room_request
)
