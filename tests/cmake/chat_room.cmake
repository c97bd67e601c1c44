# The chat room's message flow against the chat peer.
quenridge_add_test(tst_chat_room SOURCES modules/chat/tst_chat_room.cpp modules/chat/chat_fixture.h LIBS app_chat)
# The room's own sends and deletions against the chat peer: late answers, other rooms' answers, reconnects.
quenridge_add_test(tst_chat_sends SOURCES modules/chat/tst_chat_sends.cpp modules/chat/chat_world.h LIBS app_chat test_world test_screenshot)
# When a room asks for older messages: only as the user scrolls to the top, counted on the chat peer.
quenridge_add_test(tst_chat_paging SOURCES modules/chat/tst_chat_paging.cpp modules/chat/chat_world.h LIBS app_chat test_world test_screenshot)
# Answers that come after their request timed out: deletions, members and sends, every end of each wait.
quenridge_add_test(tst_chat_late_answers SOURCES modules/chat/tst_chat_late_answers.cpp modules/chat/chat_world.h LIBS app_chat test_world test_screenshot)
# What a room settles after the user moved on: the seen mark as it closes, a send stored after it was given back.
quenridge_add_test(tst_chat_settles SOURCES modules/chat/tst_chat_settles.cpp modules/chat/chat_world.h LIBS app_chat test_world test_screenshot)
# The room's dates and times and the room list's on a machine in another language and a far zone.
quenridge_add_test(tst_chat_locale SOURCES modules/chat/tst_chat_locale.cpp modules/chat/chat_world.h LIBS app_chat test_world test_screenshot)
# A seeded walk of the user's acts against every way the peer meets each request, checked whenever the world settles.
quenridge_add_test(tst_chat_walk SOURCES modules/chat/tst_chat_walk.cpp modules/chat/chat_world.h LIBS app_chat test_world test_screenshot)
