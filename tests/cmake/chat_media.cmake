# The chat's media (image viewer, voice player and recorder) and the room profile, with their pictures.
set(_chat ${CMAKE_CURRENT_LIST_DIR}/../modules/chat)
foreach(_suite tst_chat_media tst_chat_profile tst_chat_view)
  quenridge_add_test(${_suite} SOURCES ${_chat}/${_suite}.cpp ${_chat}/chat_world.h LIBS app_chat test_world test_screenshot
    INCLUDES ${PROJECT_SOURCE_DIR}/plugins)
endforeach()
