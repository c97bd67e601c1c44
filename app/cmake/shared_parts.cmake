# Shared parts of the module screens. Widget-free logic in the core: the screens' own writes, flags,
# base64 bodies, stored files of uploads, plain text of HTML and phone numbers (with the generated country
# table). The calls to the plug-ins (pickers, share, addresses) in the interface shell, whose navigator
# owns the windows a plug-in opens for a screen. Widgets in the shell, which every module links: the note
# view, the upload progress dialog, the phone field, the filter editor and its chips, and the send-fax and
# send-SMS buttons.
set(_parts ${CMAKE_CURRENT_LIST_DIR}/..)
quenridge_sources(app_core
  shared/screen_parts/screen_writes
  shared/screen_parts/record_values
  shared/screen_parts/html_text
  shared/screen_parts/phone_number
  shared/screen_parts/phone_countries.cpp
  shared/screen_parts/filter_chips
)
# The pickers speak to the platform plug-ins through their channel interface.
quenridge_sources(app_ui
  shared/screen_parts/platform_parts
)
target_include_directories(app_ui PRIVATE ${PROJECT_SOURCE_DIR}/plugins)

find_package(Qt6 REQUIRED COMPONENTS MultimediaWidgets)
quenridge_sources(app_shell
  shared/screen_parts/upload_progress
  widgets/html/note_html_view
  widgets/formFields/phone_number_field
  widgets/filters/multi_select_box
  widgets/filters/filter_editor_base
  widgets/filters/filter_chip_row
  widgets/actions/number_action_button
  widgets/actions/send_fax_using_number_widget
  widgets/actions/send_sms_using_number_widget
  widgets/capture/capture_dialog.h
  widgets/capture/capture_loader.cpp
)
# The camera dialog, with Qt Multimedia behind it, is a library of its own beside the application
# library, loaded the first time a screen asks for the camera (widgets/capture/capture_loader.cpp).
add_library(capture_backend MODULE
  ${_parts}/widgets/capture/capture_dialog.cpp ${_parts}/widgets/capture/capture_entry.cpp)
target_include_directories(capture_backend PRIVATE ${_parts})
target_link_libraries(capture_backend PRIVATE Qt6::Widgets Qt6::Multimedia Qt6::MultimediaWidgets QCoro6::Core)
quenridge_pch(capture_backend)
set_target_properties(capture_backend PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${QUENRIDGE_DATA_DIR})
add_dependencies(app_shell capture_backend)
