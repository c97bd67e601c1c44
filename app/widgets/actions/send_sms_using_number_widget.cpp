/*
 * Hands the shared button its chat icon, label and route, and keeps it as wide as its content
 * needs.
 */
#include "widgets/actions/send_sms_using_number_widget.h"

#include "shared/assets/asset_names.h"

SendSmsUsingNumberWidget::SendSmsUsingNumberWidget(QString phoneNumber, QString clientPhoneSource, QWidget* parent)
    : NumberActionButton(
          std::move(phoneNumber), std::move(clientPhoneSource),
          {assets::icons::duotoneCommunicationChat5, QStringLiteral("Send SMS"), QStringLiteral("SmschatCreateScreen"), false}, parent)
{
}
