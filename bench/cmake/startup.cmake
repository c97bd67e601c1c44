# Launch to the sign-in screen's first frame and the memory there, against a bare Qt Widgets window
# (startup_bare, linking Qt Widgets alone). The probe library is preloaded into both programs.
add_executable(startup_bare ${CMAKE_CURRENT_LIST_DIR}/../startup_bare.cpp)
target_link_libraries(startup_bare PRIVATE Qt6::Widgets)
add_library(startup_probe MODULE ${CMAKE_CURRENT_LIST_DIR}/../startup_probe.cpp)
target_link_libraries(startup_probe PRIVATE Qt6::Widgets)
add_executable(startup ${CMAKE_CURRENT_LIST_DIR}/../startup.cpp)
target_link_libraries(startup PRIVATE Qt6::Core)
target_compile_definitions(startup PRIVATE
  STARTUP_APP="$<TARGET_FILE:quenridge>"
  STARTUP_BARE="$<TARGET_FILE:startup_bare>"
  STARTUP_PROBE="$<TARGET_FILE:startup_probe>")
add_dependencies(startup quenridge quenridge_app_libraries startup_bare startup_probe)
