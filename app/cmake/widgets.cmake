# Shared screen parts of the sign-in and home shell: the screen bars, form fields, search box, empty and
# sending views, avatars, the notification bell and the dashboard cards with their charts.
target_sources(app_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/container/asset_image.h
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/container/asset_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/container/custom_container_border.h
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/container/custom_container_border.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/appBar/screen_bars.h
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/appBar/screen_bars.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/formFields/custom_text_form_field.h
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/formFields/custom_text_form_field.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/formFields/typing_limit.h
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/formFields/typing_limit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/formFields/text_custom_field.h
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/formFields/text_custom_field.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/search/search_field_with_filter.h
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/search/search_field_with_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/avatars/animated_avatar.h
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/avatars/animated_avatar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/dashboard/dashboard_widget.h
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/dashboard/dashboard_widget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/dashboard/percentage_chart.h
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/dashboard/bar_chart.h
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/dashboard/bar_chart_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/dashboard/percentage_chart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../modules/messages_errors/message_no_data_screen.h
  ${CMAKE_CURRENT_LIST_DIR}/../modules/messages_errors/message_no_data_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../modules/messages_errors/uploading_message.h
  ${CMAKE_CURRENT_LIST_DIR}/../modules/messages_errors/uploading_message.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../modules/notification/notification_icon_with_count.h
  ${CMAKE_CURRENT_LIST_DIR}/../modules/notification/notification_icon_with_count.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/widgets.qrc
)
target_link_libraries(app_shell PUBLIC Qt6::Svg)
# The bar chart, with Qt Charts behind it, is a library of its own beside the application library, loaded
# when the first chart is made (widgets/dashboard/bar_chart_loader.cpp).
add_library(bar_chart_backend MODULE ${CMAKE_CURRENT_LIST_DIR}/../widgets/dashboard/bar_chart_backend.cpp)
target_include_directories(bar_chart_backend PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(bar_chart_backend PRIVATE Qt6::Widgets Qt6::Charts)
set_target_properties(bar_chart_backend PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${QUENRIDGE_DATA_DIR})
add_dependencies(app_shell bar_chart_backend)
