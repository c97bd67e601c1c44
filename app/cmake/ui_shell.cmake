# The interface shell (app_ui): root, navigator, frame, overlays, the placeholder screen, the outcome
# messages, shared helpers, palette and fonts, the generic table and the PDF viewer screen.
set(_ui_app ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_ui PRIVATE
  ${_ui_app}/shared/network/styles/colors.h
  ${_ui_app}/shared/network/styles/style_sheet.h ${_ui_app}/shared/network/styles/style_sheet.cpp
  ${_ui_app}/shared/components/components.h ${_ui_app}/shared/components/components.cpp
  ${_ui_app}/shared/components/dropdowns.h ${_ui_app}/shared/components/dropdowns.cpp
  ${_ui_app}/shared/components/generic_table.h ${_ui_app}/shared/components/generic_table.cpp
  ${_ui_app}/shared/components/pdf_viewer_screen.h ${_ui_app}/shared/components/pdf_viewer_screen.cpp
  ${_ui_app}/ui/navigator.h ${_ui_app}/ui/navigator.cpp
  ${_ui_app}/ui/root.h ${_ui_app}/ui/root.cpp
  ${_ui_app}/ui/screen_frame.h ${_ui_app}/ui/screen_frame.cpp
  ${_ui_app}/ui/message_bar.h ${_ui_app}/ui/message_bar.cpp
  ${_ui_app}/ui/toast.h ${_ui_app}/ui/toast.cpp
  ${_ui_app}/ui/notice_owner.h ${_ui_app}/ui/notice_owner.cpp
  ${_ui_app}/ui/dialogs.h ${_ui_app}/ui/dialogs.cpp
  ${_ui_app}/ui/icons.h ${_ui_app}/ui/icons.cpp
  ${_ui_app}/ui/direction.h ${_ui_app}/ui/direction.cpp
  ${_ui_app}/ui/locale_text.h ${_ui_app}/ui/locale_text.cpp
  ${_ui_app}/ui/leading_alignment.h ${_ui_app}/ui/leading_alignment.cpp
  ${_ui_app}/ui/placeholder_screen.h ${_ui_app}/ui/placeholder_screen.cpp
  ${_ui_app}/ui/outcome_messages.h ${_ui_app}/ui/outcome_messages.cpp
  ${_ui_app}/ui/text.h ${_ui_app}/ui/text.cpp
  ${_ui_app}/ui/accessibility.h ${_ui_app}/ui/accessibility.cpp
  ${_ui_app}/ui/style_roles.h ${_ui_app}/ui/style_roles.cpp
  ${_ui_app}/ui/page_parts.h ${_ui_app}/ui/page_parts.cpp
)
# The URL-launching plug-in's channel name.
target_include_directories(app_ui PRIVATE ${PROJECT_SOURCE_DIR}/plugins)
target_link_libraries(app_ui PUBLIC Qt6::Svg)
# Where the toolkit finds fonts through fontconfig, the program reads its configuration ahead at start.
find_package(Fontconfig)
if(Fontconfig_FOUND)
  target_link_libraries(app_ui PRIVATE Fontconfig::Fontconfig)
  target_compile_definitions(app_ui PRIVATE QUENRIDGE_FONTCONFIG)
endif()

set(_ui_fonts ${PROJECT_SOURCE_DIR}/assets/fonts)
# Plain TrueType (scripts/woff-to-sfnt.py unpacked the published WOFF files), stored as they are: FreeType
# then opens a face without decompressing the font each time.
qt_add_resources(app_ui "ui_fonts"
  OPTIONS --no-compress
  PREFIX "/fonts"
  BASE ${_ui_fonts}
  FILES
    ${_ui_fonts}/dm-sans-latin-400-normal.ttf
    ${_ui_fonts}/dm-sans-latin-500-normal.ttf
    ${_ui_fonts}/dm-sans-latin-600-normal.ttf
    ${_ui_fonts}/dm-sans-latin-700-normal.ttf
    ${_ui_fonts}/dm-serif-display-latin-400-normal.ttf
)

# The application style sheet: one sheet per area under app/styles, applied together by the root. The
# sheets are stored as they are: read once at start, a compressed copy would bring in the decompressor
# and its buffers before the first frame for some 30 KiB saved.
file(GLOB _ui_sheets CONFIGURE_DEPENDS ${_ui_app}/styles/*.qss)
qt_add_resources(app_ui "ui_sheets"
  OPTIONS --no-compress
  PREFIX "/styles"
  BASE ${_ui_app}/styles
  FILES ${_ui_sheets}
)
