# The chat home, new direct message and new group against the chat peer, with their pictures.
set(_chat ${CMAKE_CURRENT_LIST_DIR}/../modules/chat)
foreach(_suite tst_chat_home tst_chat_create tst_chat_error_frames)
  quenridge_add_test(${_suite} SOURCES ${_chat}/${_suite}.cpp ${_chat}/chat_home_world.h LIBS app_chat test_world test_screenshot)
endforeach()
# Two clients, each in a process of its own, chatting through the devserver.
quenridge_add_test(tst_chat_two_clients SOURCES ${_chat}/tst_chat_two_clients.cpp LIBS app_chat test_world test_screenshot STANDALONE
  INCLUDES ${CMAKE_CURRENT_LIST_DIR}/../home)
