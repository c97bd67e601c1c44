# The session (signed-in user, token, permissions, badge counts), the route names, and the helper for
# tasks that run on by themselves.
target_sources(app_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../core/session.h
  ${CMAKE_CURRENT_LIST_DIR}/../core/session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../core/session_work.h
  ${CMAKE_CURRENT_LIST_DIR}/../core/route_names.h
  ${CMAKE_CURRENT_LIST_DIR}/../core/route_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../core/detach.h
  ${CMAKE_CURRENT_LIST_DIR}/../core/logging.h
  ${CMAKE_CURRENT_LIST_DIR}/../core/logging.cpp
)
