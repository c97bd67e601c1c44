# Start-up and the root, sign-in records, sign-in and sign-out, roles and permissions.
target_sources(app_core PRIVATE
  models/record_reader.h models/record_reader.cpp
  models/login_model.h models/login_model.cpp
  models/user/customer_model.h models/user/customer_model.cpp
  models/user/user_model.h models/user/user_model.cpp
  layout/cubit/states.h layout/cubit/cubit.h layout/cubit/cubit.cpp
  modules/notification/local_notification_service.h modules/notification/local_notification_service.cpp
  modules/notification/push_notifications_service.h modules/notification/push_notifications_service.cpp
)

target_sources(app_shell PRIVATE
  main.h my_app.h my_app.cpp
  modules/login/cubit/stored_list.h modules/login/cubit/stored_list.cpp
  modules/login/cubit/permission_manager.h modules/login/cubit/permission_manager.cpp
  modules/login/cubit/RolesManager.h modules/login/cubit/RolesManager.cpp
  modules/permissions/permissions.h modules/permissions/permissions.cpp
  modules/login/cubit/states.h modules/login/cubit/cubit.h modules/login/cubit/cubit.cpp
  modules/login/login_screen.h modules/login/login_screen.cpp
  modules/login/progress_indicator.h modules/login/progress_indicator.cpp
  modules/login/sign_out.h modules/login/sign_out.cpp
  modules/forgot_password/cubit/states.h modules/forgot_password/cubit/cubit.h
  modules/home/start/home_screen.h modules/home/start/home_screen.cpp
  modules/home/signed_in/home_screen.h modules/home/signed_in/home_screen.cpp
)
