# The account pages: the account state holder with the picture editor, settings, profile with the
# deletion dialog, FAQ and terms.
set(_account ${CMAKE_CURRENT_LIST_DIR}/../modules)
target_sources(app_shell PRIVATE
  ${_account}/AppCubit/app_states.h
  ${_account}/AppCubit/app_cubit.h ${_account}/AppCubit/app_cubit.cpp
  ${_account}/AppCubit/image_editor.h ${_account}/AppCubit/image_editor.cpp
  ${_account}/settings/account_parts.h ${_account}/settings/account_parts.cpp
  ${_account}/settings/account_routes.h ${_account}/settings/account_routes.cpp
  ${_account}/settings/settings_screen.h ${_account}/settings/settings_screen.cpp
  ${_account}/settings/account.qrc
  ${_account}/profile/profile_screen.h ${_account}/profile/profile_screen.cpp
  ${_account}/profile/delete_confirmation_dialog.h ${_account}/profile/delete_confirmation_dialog.cpp
  ${_account}/reports/faq_screen.h ${_account}/reports/faq_screen.cpp
  ${_account}/reports/refund_policy_screen.h ${_account}/reports/refund_policy_screen.cpp
)
# The file-selection plug-in's channel name.
target_include_directories(app_shell PRIVATE ${PROJECT_SOURCE_DIR}/plugins)
