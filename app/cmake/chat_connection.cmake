# The chat connection: the process-wide WebSocket, its protocol and routing.
quenridge_sources(app_chat
  modules/chatV2/chat_channel
  modules/chatV2/chat_socket.h
  modules/chatV2/chat_socket_loader.cpp
  modules/chatV2/chat_credentials
  modules/chatV2/websocket_manager
)
# The WebSocket itself, with Qt WebSockets behind it, is a library of its own beside the application
# library, loaded when the first chat channel is made (modules/chatV2/chat_socket_loader.cpp).
add_library(chat_socket_backend MODULE ${CMAKE_CURRENT_LIST_DIR}/../modules/chatV2/chat_socket_backend.cpp)
target_include_directories(chat_socket_backend PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(chat_socket_backend PRIVATE Qt6::WebSockets)
set_target_properties(chat_socket_backend PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${QUENRIDGE_DATA_DIR})
add_dependencies(app_chat chat_socket_backend)
