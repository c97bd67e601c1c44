/*
 * Sets up the shared details page with the customer's own list and edit routes; open() comes last,
 * once the base holds the record.
 */
#include "modules/customer_ticket/customer_ticket_details_screen.h"

#include "core/route_names.h"

CustomerTicketDetailsScreen::CustomerTicketDetailsScreen(RecordMap ticketRecord, QWidget* parent)
    : TicketDetailsPage({.portal = true, .list = &route::CustomerTicketViewScreen, .edit = &route::CustomerTicketEditScreen},
                        std::move(ticketRecord), parent)
{
    setObjectName(QStringLiteral("CustomerTicketDetailsScreen"));
    open();
}
