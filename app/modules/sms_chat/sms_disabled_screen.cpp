#include "modules/sms_chat/sms_disabled_screen.h"

SmsDisabledScreen::SmsDisabledScreen(QWidget* parent)
    : ServiceDisabledScreen({.iconPath = QStringLiteral("assets/icons/duotone-icons/communication/chat-5.svg"),
                             .title = QStringLiteral("SMS Service Disabled"),
                             .line = QStringLiteral("The SMS service is currently unavailable.")},
                            parent)
{
    setObjectName(QStringLiteral("SmsDisabledScreen"));
}
