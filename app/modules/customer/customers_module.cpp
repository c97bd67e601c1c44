/*
 * Connects the customer routes to the screens they open: each registration pairs a route name with
 * a lambda that turns the route's JSON argument into a new screen. The two edit screens are also
 * registered as edit forms, with the model they change and their class's send rules. Registering
 * builds no screen; one comes into being when its factory runs.
 */
#include "modules/customer/customers_module.h"

#include "core/json.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "core/route_args.h"
#include "modules/customer/customer_create_screen.h"
#include "modules/customer/customer_details_screen.h"
#include "modules/customer/customer_edit_screen.h"
#include "modules/customer/customer_service_screens.h"
#include "modules/customer/customer_view_screen.h"
#include "modules/customer_invoices/customer_invoice_view_screen.h"
#include "shared/forms/edit_forms.h"

namespace customers {

void registerModule()
{
    routes::registerFactory(route::CustomerViewScreen, [](const boost::json::value&) { return new CustomerViewScreen; });
    routes::registerFactory(route::CustomerDetailsScreen,
                            [](const boost::json::value& record) { return new CustomerDetailsScreen(routes::args::record(record)); });
    routes::registerFactory(route::CustomerCreateScreen, [](const boost::json::value&) { return new CustomerCreateScreen; });
    forms::registerEditForm({.name = route::CustomerEditScreen.text(),
                             .model = QStringLiteral("Customer"),
                             .open = [](boost::json::object record) { return new CustomerEditScreen(std::move(record)); },
                             .sent = CustomerEditScreen::sendRules()});
    // Hands the record to the form registered just above, found by its name, so both places have
    // to use the same route text.
    routes::registerFactory(route::CustomerEditScreen, [](const boost::json::value& record) {
        return forms::openEdit(route::CustomerEditScreen.text(), routes::args::record(record));
    });
    // The service-line forms close with true once they stored a line; their opener reloads then.
    const auto customerIdOf = [](const boost::json::value& arguments) {
        // An opener that gives no "customerId" leaves the screen with the text "null", not with an
        // empty string.
        return routes::args::text(arguments, "customerId", QStringLiteral("null"));
    };
    // customerIdOf is captured by copy because the factory runs after registerModule has returned,
    // when the local lambda is gone.
    routes::registerFactory(route::CustomerServiceCreateScreen, [customerIdOf](const boost::json::value& arguments) {
        return new CustomerServiceCreateScreen(customerIdOf(arguments), {});
    });
    // The service line's edit, on its own: the customer is the line's "customer_id".
    forms::registerEditForm({.name = route::CustomerServiceEditScreen.text(),
                             .model = QStringLiteral("CustomerService"),
                             .open =
                                 [](boost::json::object line) {
                                     // The id is read in a statement of its own: as arguments of
                                     // one call, this read and the move of line could run in
                                     // either order, and the id might come from an emptied object.
                                     const QString customer = json::textOr(line, "customer_id", QStringLiteral("null"));
                                     return new CustomerServiceEditScreen(customer, std::move(line));
                                 },
                             .sent = CustomerServiceEditScreen::sendRules()});
    // The route takes the customer from "customerId" in its arguments, not from the line's own
    // "customer_id", so an opener passes both the id and "serviceLine".
    routes::registerFactory(route::CustomerServiceEditScreen, [customerIdOf](const boost::json::value& arguments) {
        return new CustomerServiceEditScreen(customerIdOf(arguments), routes::args::object(arguments, "serviceLine"));
    });
    routes::registerFactory(route::CustomerInvoiceViewScreen, [](const boost::json::value&) { return new CustomerInvoiceViewScreen; });
}

} // namespace customers
