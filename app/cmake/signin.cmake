# Start-up, sign-in records, sign-in and sign-out, roles and permissions.
target_sources(app_core PRIVATE
  models/record_reader.h models/record_reader.cpp
  models/login_model.h models/login_model.cpp
  models/user/customer_model.h models/user/customer_model.cpp
  models/user/user_model.h models/user/user_model.cpp
)
