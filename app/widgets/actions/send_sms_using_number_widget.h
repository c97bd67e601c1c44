#pragma once
// Sits beside a phone number: opens the new-SMS form with the number as the client phone and the
// source as the client phone source.

#include "widgets/actions/number_action_button.h"

class SendSmsUsingNumberWidget final : public NumberActionButton {
    Q_OBJECT
public:
    SendSmsUsingNumberWidget(QString phoneNumber, QString clientPhoneSource, QWidget* parent = nullptr);
};
