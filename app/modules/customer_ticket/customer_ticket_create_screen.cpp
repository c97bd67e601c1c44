/*
 * Sets up the shared ticket form for a customer's new ticket, starting from an empty record, and
 * finds two of its choice lists by label.
 */
#include "modules/customer_ticket/customer_ticket_create_screen.h"

CustomerTicketCreateScreen::CustomerTicketCreateScreen(QWidget* parent)
    : TicketForm(Kind::CustomerCreate, {}, parent)
{
    setObjectName(QStringLiteral("CustomerTicketCreateScreen"));
}

QComboBox* CustomerTicketCreateScreen::typeField() const
{
    return choiceOf(QStringLiteral("Type"))->comboBox();
}

QComboBox* CustomerTicketCreateScreen::priorityField() const
{
    return choiceOf(QStringLiteral("Priority"))->comboBox();
}
