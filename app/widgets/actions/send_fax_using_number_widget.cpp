/*
 * Hands the shared button its fax icon, label and route, and lets it fill the width of its row.
 */
#include "widgets/actions/send_fax_using_number_widget.h"

#include "shared/assets/asset_names.h"

SendFaxUsingNumberWidget::SendFaxUsingNumberWidget(QString faxNumber, QString recipientSource, QWidget* parent)
    : NumberActionButton(std::move(faxNumber), std::move(recipientSource),
                         {assets::icons::faxFax, QStringLiteral("Send Fax"), QStringLiteral("FaxCreateScreen"), true}, parent)
{
}
