/*
 * Sets up the shared ticket form for a staff edit: the base class builds the fields and runs the
 * save, and the constructor then hands it a fixed table saying how each key is sent.
 */
#include "modules/ticket/ticket_edit_screen.h"

TicketEditScreen::TicketEditScreen(RecordMap ticketRecord, QWidget* parent)
    : TicketForm(Kind::StaffEdit, std::move(ticketRecord), parent)
{
    setSendRules(sendRules());
    setObjectName(QStringLiteral("TicketEditScreen"));
}

const forms::SendRules& TicketEditScreen::sendRules()
{
    // Built on the first call and shared by later ones, so the returned reference does not depend
    // on a screen.
    static const forms::SendRules rules = {
        {"subject", forms::Sent::Text},
        {"content", forms::Sent::Stored, "the editor gives back the formatting otherwise"},
        {"employee_id", forms::Sent::Choice},
        {"team_id", forms::Sent::Choice},
        {"list_status", forms::Sent::Choice},
        {"list_ticket_types", forms::Sent::Choice},
        {"priority", forms::Sent::Choice},
        {"images", forms::Sent::Own},
        {"video", forms::Sent::Own},
        {"files", forms::Sent::Own},
        {"files.size", forms::Sent::Stored, "a row does not show it"},
        {"files.type", forms::Sent::Stored, "a row does not show it"},
    };
    return rules;
}
