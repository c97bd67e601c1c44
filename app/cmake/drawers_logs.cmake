# The side menu, the notification drawer and the log screens with their ZIP export.
quenridge_sources(app_shell
  widgets/drawer/drawer_assets.h
  widgets/drawer/drawer_routes
  widgets/drawer/cubit_app_scope
  widgets/drawer/side_menu_drawer
  widgets/drawer/drawer.qrc
  modules/notification/notification_list
  modules/notification/notification_drawer
  modules/logs/log_archive
  modules/logs/log_file_list
  modules/logs/log_screen
  modules/logs/logs_configurations_screen
  modules/logs/logs.qrc
)
# The share plug-in's channel name.
target_include_directories(app_shell PRIVATE ${PROJECT_SOURCE_DIR}/plugins)
# libzip is loaded on the first export (modules/logs/log_archive.cpp): only its header is used here, and
# the name the dynamic loader knows the library found here by (its SONAME, "libzip.so.5" …), which
# generated/zip_library.h gives the loader.
target_include_directories(app_shell PRIVATE $<TARGET_PROPERTY:PkgConfig::LIBZIP,INTERFACE_INCLUDE_DIRECTORIES>)
list(GET LIBZIP_LINK_LIBRARIES 0 _zip_file)
set(_zip_name "")
if(CMAKE_OBJDUMP AND EXISTS "${_zip_file}")
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${_zip_file} OUTPUT_VARIABLE _zip_dump ERROR_QUIET)
  if(_zip_dump MATCHES "SONAME +([^ \n]+)")
    set(_zip_name "${CMAKE_MATCH_1}")
  endif()
endif()
if(NOT _zip_name)
  get_filename_component(_zip_name "${_zip_file}" NAME)
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/zip_library.h
  CONTENT "#pragma once\n// The file name libzip is loaded by: the library the build found.\n#define QUENRIDGE_ZIP_LIBRARY \"@_zip_name@\"\n" @ONLY)
target_link_libraries(app_shell PRIVATE Qt6::Concurrent)
