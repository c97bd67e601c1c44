#pragma once
// The states of the sign-in screen.

#include "core/session_work.h"
#include "models/login_model.h"

struct LoginInitialState { };
struct LoginLoadingState { };
struct LoginSuccessState {
    LoginModel loginModel;
    session::Work work; // the sign-in's: the session it opens carries it on
};
struct LoginErrorState { };
struct changeRememberMeState { };
struct changePasswordVisibilityState { };
