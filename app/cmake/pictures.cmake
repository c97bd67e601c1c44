# The picture loader of the attach lists and the stored-picture thumbnails: decodes off the interface
# thread at the size shown, and keeps what it decoded.
set(_pictures_app ${CMAKE_CURRENT_LIST_DIR}/..)
target_sources(app_ui PRIVATE
  ${_pictures_app}/shared/pictures/picture_loader.h ${_pictures_app}/shared/pictures/picture_loader.cpp
)
target_sources(app_ui PRIVATE
  ${_pictures_app}/shared/pictures/flow_layout.h ${_pictures_app}/shared/pictures/flow_layout.cpp
)
