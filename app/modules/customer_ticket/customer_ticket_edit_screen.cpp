/*
 * Sets up the shared ticket form for changing a stored ticket, gives it the rule for sending each
 * key, and looks up its choice lists by label.
 */
#include "modules/customer_ticket/customer_ticket_edit_screen.h"

CustomerTicketEditScreen::CustomerTicketEditScreen(RecordMap ticket, QWidget* parent)
    : TicketForm(Kind::CustomerEdit, std::move(ticket), parent)
{
    setSendRules(sendRules());
    setObjectName(QStringLiteral("CustomerTicketEditScreen"));
}

// A label the form does not have gives null here and an empty text in choiceNotice.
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

// Built on the first call and then shared, so the returned reference stays valid.
const forms::SendRules& CustomerTicketEditScreen::sendRules()
{
    static const forms::SendRules rules = {
        {"subject", forms::Sent::Text},
        {"content", forms::Sent::Stored, "a plain-text field gives back line breaks, and a number as its text, otherwise"},
        {"list_ticket_types", forms::Sent::Choice},
        {"priority", forms::Sent::Choice},
        {"images", forms::Sent::Own},
    };
    return rules;
}
