#include "modules/ticket/tickets_module.h"

#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/filters/Ticket/ticket_create_filter_screen.h"
#include "modules/ticket/ticket_view_screen.h"

namespace tickets {

void registerModule()
{
    routes::registerFactory(route::TicketViewScreen, [](const boost::json::value&) { return new TicketViewScreen; });
    routes::registerFactory(route::TicketCreateFilterScreen,
                            [](const boost::json::value&) { return new TicketCreateFilterScreen; });
    // Placeholders until the module's other screens are built.
    routes::registerPlaceholder(route::TicketDetailsScreen);
    routes::registerPlaceholder(route::TicketCreateScreen);
    routes::registerPlaceholder(route::TicketEditScreen);
}

} // namespace tickets
