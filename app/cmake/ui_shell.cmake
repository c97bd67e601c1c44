# The interface shell (app_ui): root, navigator, frame, overlays, the placeholder screen, the outcome
# messages, shared helpers, palette and fonts, the generic table and the PDF viewer screen.
set(_ui_app ${CMAKE_CURRENT_LIST_DIR}/..)
quenridge_sources(app_ui
  shared/network/styles/colors.h
  shared/network/styles/style_sheet
  shared/components/components
  shared/components/dropdowns
  shared/components/generic_table
  shared/components/pdf_viewer_screen
  ui/navigator
  ui/root
  ui/screen_frame
  ui/message_bar
  ui/toast
  ui/notice_owner
  ui/dialogs
  ui/icons
  ui/direction
  ui/locale_text
  ui/leading_alignment
  ui/placeholder_screen
  ui/outcome_messages
  ui/text
  ui/bubble_text
  ui/bubble_text_parts.h
  ui/bubble_letters.cpp
  ui/bubble_line_breaking.cpp
  ui/bubble_row_estimate.cpp
  ui/bubble_stand_ins.cpp
  ui/bubble_emoji_cache.cpp
  ui/bubble_paint.cpp
  ui/selectable_bubble_text
  ui/accessibility
  ui/style_roles
  ui/page_parts
  ui/lookup_read
  ui/turning_widget
  ui/waitless_menus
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
