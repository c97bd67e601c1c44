# Shared parts of the module screens. Widget-free logic in the core: the screens' own writes, flags,
# base64 bodies, stored files of uploads, plain text of HTML, phone numbers (with the generated country
# table) and the pickers. Widgets in the shell, which every module links: the note view, the upload
# progress dialog, the phone field, the filter editor and its chips, and the send-fax and send-SMS buttons.
set(_parts ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_core PRIVATE
  ${_parts}/shared/screen_parts/screen_writes.h ${_parts}/shared/screen_parts/screen_writes.cpp
  ${_parts}/shared/screen_parts/record_values.h ${_parts}/shared/screen_parts/record_values.cpp
  ${_parts}/shared/screen_parts/html_text.h ${_parts}/shared/screen_parts/html_text.cpp
  ${_parts}/shared/screen_parts/phone_number.h ${_parts}/shared/screen_parts/phone_number.cpp
  ${_parts}/shared/screen_parts/phone_countries.cpp
  ${_parts}/shared/screen_parts/platform_parts.h ${_parts}/shared/screen_parts/platform_parts.cpp
  ${_parts}/shared/screen_parts/filter_chips.h ${_parts}/shared/screen_parts/filter_chips.cpp
)
# The pickers speak to the platform plug-ins through their channel interface.
target_include_directories(app_core PRIVATE ${PROJECT_SOURCE_DIR}/plugins)

find_package(Qt6 REQUIRED COMPONENTS MultimediaWidgets)
target_sources(app_shell PRIVATE
  ${_parts}/shared/screen_parts/upload_progress.h ${_parts}/shared/screen_parts/upload_progress.cpp
  ${_parts}/widgets/html/note_html_view.h ${_parts}/widgets/html/note_html_view.cpp
  ${_parts}/widgets/formFields/phone_number_field.h ${_parts}/widgets/formFields/phone_number_field.cpp
  ${_parts}/widgets/filters/multi_select_box.h ${_parts}/widgets/filters/multi_select_box.cpp
  ${_parts}/widgets/filters/filter_editor_base.h ${_parts}/widgets/filters/filter_editor_base.cpp
  ${_parts}/widgets/filters/filter_chip_row.h ${_parts}/widgets/filters/filter_chip_row.cpp
  ${_parts}/widgets/actions/number_action_button.h ${_parts}/widgets/actions/number_action_button.cpp
  ${_parts}/widgets/actions/send_fax_using_number_widget.h ${_parts}/widgets/actions/send_fax_using_number_widget.cpp
  ${_parts}/widgets/actions/send_sms_using_number_widget.h ${_parts}/widgets/actions/send_sms_using_number_widget.cpp
  ${_parts}/widgets/capture/capture_dialog.h ${_parts}/widgets/capture/capture_loader.cpp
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
