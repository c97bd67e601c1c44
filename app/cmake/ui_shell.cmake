# The interface shell: root, navigator, frame, overlays, shared helpers, palette, localisation, the
# generic table and the PDF viewer screen.
target_sources(app_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../shared/network/styles/colors.h
  ${CMAKE_CURRENT_LIST_DIR}/../shared/network/styles/style_sheet.h
  ${CMAKE_CURRENT_LIST_DIR}/../shared/components/components.h
  ${CMAKE_CURRENT_LIST_DIR}/../shared/components/dropdowns.h
  ${CMAKE_CURRENT_LIST_DIR}/../shared/components/generic_table.h
  ${CMAKE_CURRENT_LIST_DIR}/../shared/components/pdf_viewer_screen.h
  ${CMAKE_CURRENT_LIST_DIR}/../generated/l10n.h
  ${CMAKE_CURRENT_LIST_DIR}/../generated/intl/messages_all.h
  ${CMAKE_CURRENT_LIST_DIR}/../generated/intl/messages_en.h
  ${CMAKE_CURRENT_LIST_DIR}/../generated/intl/messages_ar.h
  ${CMAKE_CURRENT_LIST_DIR}/../ui/navigator.h
  ${CMAKE_CURRENT_LIST_DIR}/../ui/root.h
  ${CMAKE_CURRENT_LIST_DIR}/../ui/screen_frame.h
  ${CMAKE_CURRENT_LIST_DIR}/../ui/message_bar.h
  ${CMAKE_CURRENT_LIST_DIR}/../ui/toast.h
  ${CMAKE_CURRENT_LIST_DIR}/../ui/dialogs.h
  ${CMAKE_CURRENT_LIST_DIR}/../ui/icons.h
  ${CMAKE_CURRENT_LIST_DIR}/../ui/shell_stubs.cpp
)
target_link_libraries(app_core PUBLIC Qt6::Svg)
