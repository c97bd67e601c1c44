#include "modules/customer_ticket/customer_ticket_details_screen.h"

#include "core/route_names.h"
#include "modules/customer_ticket/customer_ticket_view_screen.h"

CustomerTicketDetailsScreen::CustomerTicketDetailsScreen(RecordMap ticketRecord, QWidget* parent)
    : TicketDetailsPage({.portal = true,
                         .list = &route::CustomerTicketViewScreen,
                         .edit = &route::CustomerTicketEditScreen,
                         .listPage = CustomerTicketViewScreen::dataKey(1)},
                        std::move(ticketRecord), parent)
{
    setObjectName(QStringLiteral("CustomerTicketDetailsScreen"));
    open();
}
