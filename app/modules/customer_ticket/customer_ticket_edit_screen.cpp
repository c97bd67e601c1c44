#include "modules/customer_ticket/customer_ticket_edit_screen.h"

CustomerTicketEditScreen::CustomerTicketEditScreen(RecordMap ticket, QWidget* parent)
    : TicketForm(Kind::CustomerEdit, std::move(ticket), parent)
{
    setObjectName(QStringLiteral("CustomerTicketEditScreen"));
}

QComboBox* CustomerTicketEditScreen::choiceField(const QString& label) const
{
    const TicketChoice* list = choiceOf(label);
    return list ? list->comboBox() : nullptr;
}

QString CustomerTicketEditScreen::choiceNotice(const QString& label) const
{
    const TicketChoice* list = choiceOf(label);
    return list ? list->message() : QString();
}
