#include "modules/ticket/tickets_module.h"

#include "core/route_names.h"
#include "core/route_registry.h"

namespace tickets {

void registerModule()
{
    // Placeholders until the module's screens are built.
    routes::registerPlaceholder(route::TicketViewScreen);
    routes::registerPlaceholder(route::TicketDetailsScreen);
}

} // namespace tickets
