# The two home screens with their data, refresh timers and layout, and the home app bar with the
# shift controls. (The two screens' own sources are listed with start-up, which opens them.)
quenridge_sources(app_shell
  modules/home/home_values.h
  modules/home/home_data
  modules/home/home_widgets
  modules/home/home_screen_base
  modules/home/home_layout.cpp
  modules/home/home.qrc
  widgets/appBar/custom_app_bar
)
