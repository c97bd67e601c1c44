# The side menu, the notification drawer and the log screens with their ZIP export.
set(_drawers_app ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_shell PRIVATE
  ${_drawers_app}/widgets/drawer/drawer_assets.h
  ${_drawers_app}/widgets/drawer/drawer_routes.h ${_drawers_app}/widgets/drawer/drawer_routes.cpp
  ${_drawers_app}/widgets/drawer/cubit_app_scope.h ${_drawers_app}/widgets/drawer/cubit_app_scope.cpp
  ${_drawers_app}/widgets/drawer/side_menu_drawer.h ${_drawers_app}/widgets/drawer/side_menu_drawer.cpp
  ${_drawers_app}/widgets/drawer/drawer.qrc
  ${_drawers_app}/modules/notification/notification_list.h ${_drawers_app}/modules/notification/notification_list.cpp
  ${_drawers_app}/modules/notification/notification_drawer.h ${_drawers_app}/modules/notification/notification_drawer.cpp
  ${_drawers_app}/modules/logs/log_archive.h ${_drawers_app}/modules/logs/log_archive.cpp
  ${_drawers_app}/modules/logs/log_file_list.h ${_drawers_app}/modules/logs/log_file_list.cpp
  ${_drawers_app}/modules/logs/log_screen.h ${_drawers_app}/modules/logs/log_screen.cpp
  ${_drawers_app}/modules/logs/logs_configurations_screen.h ${_drawers_app}/modules/logs/logs_configurations_screen.cpp
  ${_drawers_app}/modules/logs/logs.qrc
)
# The share plug-in's channel name.
target_include_directories(app_shell PRIVATE ${PROJECT_SOURCE_DIR}/plugins)
# libzip is loaded on the first export (modules/logs/log_archive.cpp): only its header is used here.
target_include_directories(app_shell PRIVATE $<TARGET_PROPERTY:PkgConfig::LIBZIP,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(app_shell PRIVATE Qt6::Concurrent)
