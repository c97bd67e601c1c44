#pragma once
// The states of the account state holder. They carry nothing: screens rebuild on each of them.

namespace AppStates {

struct AppInitialState { };

struct AppLoadingLogoutUserState { };
struct AppSuccessLogoutUserState { };
struct AppErrorLogoutUserState { };

struct AppLoadingDeleteUserState { };
struct AppSuccessDeleteUserState { };
struct AppErrorDeleteUserState { };

struct AppSuccessUpdateUserState { };
struct AppErrorUpdateUserState { };

struct AppLoadingChangeLanguageServerState { };
struct AppSuccessChangeLanguageServerState { };
struct AppErrorChangeLanguageServerState { };

struct changePasswordVisibilityState { };

} // namespace AppStates
