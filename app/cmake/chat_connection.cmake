# The chat connection: the process-wide WebSocket, its protocol and routing.
target_sources(app_chat PRIVATE
  modules/chatV2/chat_channel.h modules/chatV2/chat_channel.cpp
  modules/chatV2/chat_credentials.h modules/chatV2/chat_credentials.cpp
  modules/chatV2/websocket_manager.h modules/chatV2/websocket_manager.cpp
)
target_link_libraries(app_chat PUBLIC Qt6::WebSockets)
