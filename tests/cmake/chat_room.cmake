# The chat room's message flow against the chat peer.
quenridge_add_test(tst_chat_room SOURCES modules/chat/tst_chat_room.cpp modules/chat/chat_fixture.h LIBS app_chat)
