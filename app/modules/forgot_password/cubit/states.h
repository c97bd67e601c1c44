#pragma once

struct ForgotPasswordInitialState {};
