# The chat's media (image viewer, voice player and recorder) and the room profile, with their pictures.
set(_chat ${CMAKE_CURRENT_LIST_DIR}/../modules/chat)
# The room view in parts, each far within its time-out on a loaded machine: the bubbles' lines, the
# rows at each width, the pages, and the rest of the room.
set(_parts_tst_chat_view PARTS
  lines_wide:bubbleHoldsEveryPaintedLine:list,bubbleHoldsEveryPaintedLine:1000
  lines_mid:bubbleHoldsEveryPaintedLine:420,bubbleHoldsEveryPaintedLine:360
  lines_narrow:bubbleHoldsEveryPaintedLine:300
  widths:rowsStackAtEveryWidth,rowsMeetWhereverTheyWereFirstMeasured,narrowRoomsOpenWithRowsThatMeet
  pages:tallTopRowKeepsItsPlaceAcrossWidths,homeReachesTheTopAfterAWidthChange,pageKeysPageThroughTheRoom,pageKeysMoveExactlyOnePage,everyLineBreakEndsALine,linesStartAtTheLeadingEdge
  room:tiles,documentNames,dateLabels,actionOffers,letters,eventsChangeTheirRowsOnly,bubblesAndViewer,longWordWrapsInsideTheBubble,dateLabelsFollowMidnight,voicePlayersFollowTheRowsOnScreen,actionSheetAndDeletion,openDocument,textOnlySend,uploads,selectedImagesWrap,failedUploads,keys,tokensAndRooms,sendTimeout,emojiSheet,openedByRoute,pictures)
# The bubble's paint in parts: its lines at each scale, and the rest.
set(_parts_tst_chat_bubble_paint PARTS
  scale1:keptLinesPaintAsFreshOnes:1
  scale1_5:keptLinesPaintAsFreshOnes:1.25,keptLinesPaintAsFreshOnes:1.5
  scale2:keptLinesPaintAsFreshOnes:2
  scale3:keptLinesPaintAsFreshOnes:3
  rest:decodedEmojiAreGivenBack,wordByWordBreaksAsTheLayout,arrowsSelectWholeLetters,longTokensBreakAsTheWholeLayout)
foreach(_suite tst_chat_media tst_chat_profile tst_chat_view tst_chat_bubble_paint)
  quenridge_add_test(${_suite} SOURCES ${_chat}/${_suite}.cpp ${_chat}/chat_world.h LIBS app_chat test_world test_screenshot
    INCLUDES ${PROJECT_SOURCE_DIR}/plugins ${_parts_${_suite}})
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/../fonts/font_sets.cmake)
# The bubble's paint again with each set of fonts the test brings (tests/fonts/font_sets.h).
quenridge_add_font_set_tests(tst_chat_bubble_paint tests_chat_media ${_parts_tst_chat_bubble_paint})
