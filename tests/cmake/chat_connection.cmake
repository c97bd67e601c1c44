# The chat connection and the devserver's chat peer.
quenridge_add_test(tst_chat_connection SOURCES modules/chat/tst_chat_connection.cpp modules/chat/chat_fixture.h LIBS app_chat)
quenridge_add_test(tst_chat_peer SOURCES modules/chat/tst_chat_peer.cpp modules/chat/chat_fixture.h LIBS app_chat)
