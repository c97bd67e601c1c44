#pragma once
// Sits beside a fax number: opens the new-fax form with the number as the remote fax number and the
// source as the recipient source.

#include "widgets/actions/number_action_button.h"

class SendFaxUsingNumberWidget final : public NumberActionButton {
    Q_OBJECT
public:
    SendFaxUsingNumberWidget(QString faxNumber, QString recipientSource, QWidget* parent = nullptr);
};
