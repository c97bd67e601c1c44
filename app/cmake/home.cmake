# The two home screens with their data, refresh timers and layout, and the home app bar with the
# shift controls. (The two screens' own sources are listed with start-up, which opens them.)
target_sources(app_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../modules/home/home_values.h
  ${CMAKE_CURRENT_LIST_DIR}/../modules/home/home_data.h
  ${CMAKE_CURRENT_LIST_DIR}/../modules/home/home_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../modules/home/home_widgets.h
  ${CMAKE_CURRENT_LIST_DIR}/../modules/home/home_widgets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../modules/home/home_screen_base.h
  ${CMAKE_CURRENT_LIST_DIR}/../modules/home/home_screen_base.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../modules/home/home_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../modules/home/home.qrc
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/appBar/custom_app_bar.h
  ${CMAKE_CURRENT_LIST_DIR}/../widgets/appBar/custom_app_bar.cpp
)
