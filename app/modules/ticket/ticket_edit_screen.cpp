#include "modules/ticket/ticket_edit_screen.h"

TicketEditScreen::TicketEditScreen(RecordMap ticketRecord, QWidget* parent)
    : TicketForm(Kind::StaffEdit, std::move(ticketRecord), parent)
{
    setObjectName(QStringLiteral("TicketEditScreen"));
}
