#include "modules/customer/customers_module.h"

#include "core/route_names.h"
#include "core/route_registry.h"

namespace customers {

void registerModule()
{
    // Placeholders until the module's screens are built.
    routes::registerPlaceholder(route::CustomerViewScreen);
    routes::registerPlaceholder(route::CustomerInvoiceViewScreen);
    routes::registerPlaceholder(route::CustomerTicketViewScreen);
}

} // namespace customers
