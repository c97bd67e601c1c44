#include "widgets/actions/send_sms_using_number_widget.h"

SendSmsUsingNumberWidget::SendSmsUsingNumberWidget(QString phoneNumber, QString clientPhoneSource, QWidget* parent)
    : NumberActionButton(std::move(phoneNumber), std::move(clientPhoneSource),
                         {QStringLiteral("assets/icons/duotone-icons/communication/chat-5.svg"), QStringLiteral("Send SMS"), QStringLiteral("SmschatCreateScreen"), false}, parent)
{
}
