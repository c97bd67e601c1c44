/*
 * Fills the shared disabled-service page with the SMS icon, title and line; the object name set
 * here lets lookups and style rules address it.
 */
#include "modules/sms_chat/sms_disabled_screen.h"

#include "shared/assets/asset_names.h"

SmsDisabledScreen::SmsDisabledScreen(QWidget* parent)
    : ServiceDisabledScreen({.iconPath = assets::icons::duotoneCommunicationChat5,
                             .title = QStringLiteral("SMS Service Disabled"),
                             .line = QStringLiteral("The SMS service is currently unavailable.")},
                            parent)
{
    setObjectName(QStringLiteral("SmsDisabledScreen"));
}
