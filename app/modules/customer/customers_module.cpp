#include "modules/customer/customers_module.h"

#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/customer/customer_create_screen.h"
#include "modules/customer/customer_details_screen.h"
#include "modules/customer/customer_edit_screen.h"
#include "modules/customer/customer_view_screen.h"

namespace customers {

void registerModule()
{
    routes::registerFactory(route::CustomerViewScreen, [](const boost::json::value&) { return new CustomerViewScreen; });
    routes::registerFactory(route::CustomerDetailsScreen, [](const boost::json::value& record) {
        return new CustomerDetailsScreen(record.is_object() ? record.get_object() : RecordMap());
    });
    routes::registerFactory(route::CustomerCreateScreen, [](const boost::json::value&) { return new CustomerCreateScreen; });
    routes::registerFactory(route::CustomerEditScreen, [](const boost::json::value& record) {
        return new CustomerEditScreen(record.is_object() ? record.get_object() : RecordMap());
    });
    // Placeholders until the module's other screens are built.
    routes::registerPlaceholder(route::CustomerServiceCreateScreen);
    routes::registerPlaceholder(route::CustomerServiceEditScreen);
    routes::registerPlaceholder(route::CustomerInvoiceViewScreen);
    routes::registerPlaceholder(route::CustomerTicketViewScreen);
}

} // namespace customers
