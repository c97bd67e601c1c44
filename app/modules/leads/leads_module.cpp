#include "modules/leads/leads_module.h"

#include "core/route_names.h"
#include "core/route_registry.h"

namespace leads {

void registerModule()
{
    // Placeholders until the module's screens are built.
    routes::registerPlaceholder(route::LeadsViewScreen);
    routes::registerPlaceholder(route::QuoteViewScreen);
}

} // namespace leads
