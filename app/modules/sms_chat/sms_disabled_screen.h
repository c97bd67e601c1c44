#pragma once
// The page the SMS list shows when the signed-in user's account has the SMS service switched off.

#include "modules/fax/fax_disabled_screen.h"

class SmsDisabledScreen final : public ServiceDisabledScreen {
    Q_OBJECT
public:
    explicit SmsDisabledScreen(QWidget* parent = nullptr);
};
