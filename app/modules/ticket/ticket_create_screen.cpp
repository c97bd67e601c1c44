/*
 * Binds the shared ticket form to its staff-create kind and hands out its choice boxes by label.
 */
#include "modules/ticket/ticket_create_screen.h"

TicketCreateScreen::TicketCreateScreen(QWidget* parent)
    : TicketForm(Kind::StaffCreate, {}, parent)
{
    setObjectName(QStringLiteral("TicketCreateScreen"));
}

QComboBox* TicketCreateScreen::choice(const QString& label) const
{
    const TicketChoice* list = choiceOf(label);
    return list ? list->comboBox() : nullptr;
}
