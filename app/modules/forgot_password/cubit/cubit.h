#pragma once
// Provided by the root of the interface; password recovery is not offered, so it has no operations.

#include "core/bloc.h"
#include "modules/forgot_password/cubit/states.h"

class ForgotPasswordCubit final : public bloc::StateHolder<ForgotPasswordCubit, ForgotPasswordInitialState> {
    Q_OBJECT
public:
    using StateHolder::StateHolder;
};
