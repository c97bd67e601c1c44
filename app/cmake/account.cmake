# The account pages: the account state holder with the picture editor, settings, profile with the
# deletion dialog, FAQ and terms.
quenridge_sources(app_shell
  modules/AppCubit/app_states.h
  modules/AppCubit/app_cubit
  modules/AppCubit/image_editor
  modules/settings/account_parts
  modules/settings/account_routes
  modules/settings/settings_screen
  modules/settings/account.qrc
  modules/profile/profile_screen
  modules/profile/delete_confirmation_dialog
  modules/reports/faq_screen
  modules/reports/refund_policy_screen
)
# The file-selection plug-in's channel name.
target_include_directories(app_shell PRIVATE ${PROJECT_SOURCE_DIR}/plugins)
