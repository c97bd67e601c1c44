#include "modules/customer/customers_module.h"

#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/customer/customer_view_screen.h"

namespace customers {

void registerModule()
{
    routes::registerFactory(route::CustomerViewScreen, [](const boost::json::value&) { return new CustomerViewScreen; });
    // Placeholders until the module's other screens are built.
    routes::registerPlaceholder(route::CustomerDetailsScreen);
    routes::registerPlaceholder(route::CustomerCreateScreen);
    routes::registerPlaceholder(route::CustomerInvoiceViewScreen);
    routes::registerPlaceholder(route::CustomerTicketViewScreen);
}

} // namespace customers
