# The session (signed-in user, token, permissions, badge counts), the route names, and the helper for
# tasks that run on by themselves.
quenridge_sources(app_core
  core/session
  core/session_work.h
  core/route_names
  core/detach.h
  core/logging
)
