# The chat home (rooms and contacts), new direct message and new group, and the rows they share.
target_sources(app_chat PRIVATE
  modules/chatV2/chat_rows.h modules/chatV2/chat_rows.cpp
  modules/chatV2/chat_list_screen.h modules/chatV2/chat_list_screen.cpp
  modules/chatV2/chat_list_view.cpp
  modules/chat/chat_create_screen.h modules/chat/chat_create_screen.cpp
  modules/chat/chat_list_users.h modules/chat/chat_list_users.cpp
)
