# Shared screen parts of the sign-in and home shell: the screen bars, form fields, search box, empty and
# sending views, avatars, the notification bell and the dashboard cards with their charts.
quenridge_sources(app_shell
  widgets/container/asset_image
  widgets/container/custom_container_border
  widgets/appBar/screen_bars
  widgets/formFields/custom_text_form_field
  widgets/formFields/typing_limit
  widgets/formFields/text_custom_field
  widgets/search/search_field_with_filter
  widgets/avatars/animated_avatar
  widgets/dashboard/dashboard_widget
  widgets/dashboard/percentage_chart.h
  widgets/dashboard/bar_chart.h
  widgets/dashboard/bar_chart_loader.cpp
  widgets/dashboard/percentage_chart.cpp
  modules/messages_errors/message_no_data_screen
  modules/messages_errors/uploading_message
  modules/notification/notification_icon_with_count
  widgets/widgets.qrc
)
target_link_libraries(app_shell PUBLIC Qt6::Svg)
# The bar chart, with Qt Charts behind it, is a library of its own beside the application library, loaded
# when the first chart is made (widgets/dashboard/bar_chart_loader.cpp).
add_library(bar_chart_backend MODULE ${CMAKE_CURRENT_LIST_DIR}/../widgets/dashboard/bar_chart_backend.cpp)
target_include_directories(bar_chart_backend PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(bar_chart_backend PRIVATE Qt6::Widgets Qt6::Charts)
set_target_properties(bar_chart_backend PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${QUENRIDGE_DATA_DIR})
add_dependencies(app_shell bar_chart_backend)
