#pragma once
// The states of the sign-in screen.

#include "models/login_model.h"

struct LoginInitialState { };
struct LoginLoadingState { };
struct LoginSuccessState {
    LoginModel loginModel;
};
struct LoginErrorState { };
struct changeRememberMeState { };
struct changePasswordVisibilityState { };
