# The picture loader of the attach lists and the stored-picture thumbnails: decodes off the interface
# thread at the size shown, and keeps what it decoded.
quenridge_sources(app_ui
  shared/pictures/picture_loader
)
quenridge_sources(app_ui
  shared/pictures/flow_layout
)
