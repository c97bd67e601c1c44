/*
 * Defines the state of ForgotPasswordCubit, a type that carries no data.
 */
#pragma once

struct ForgotPasswordInitialState { };
