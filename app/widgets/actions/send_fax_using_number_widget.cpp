#include "widgets/actions/send_fax_using_number_widget.h"

SendFaxUsingNumberWidget::SendFaxUsingNumberWidget(QString faxNumber, QString recipientSource, QWidget* parent)
    : NumberActionButton(std::move(faxNumber), std::move(recipientSource),
                         {QStringLiteral("assets/icons/fax/fax.png"), QStringLiteral("Send Fax"), QStringLiteral("FaxCreateScreen"), true}, parent)
{
}
