/*
 * Ties the route names of the ticket screens, for staff and for customers, to the code that builds
 * them, so other modules can open them by name without including their headers. Plain screens get
 * a factory that ignores its argument, and the details screen is given the record. The two edit
 * screens are registered twice: as an edit form, and as a route that opens that form.
 * registerModule has to run before any of these routes is used.
 */
#include "modules/ticket/tickets_module.h"

#include "core/route_names.h"
#include "core/route_registry.h"
#include "core/json.h"
#include "core/route_args.h"
#include "modules/customer_ticket/customer_ticket_create_screen.h"
#include "modules/customer_ticket/customer_ticket_edit_screen.h"
#include "modules/customer_ticket/customer_ticket_view_screen.h"
#include "modules/filters/Ticket/ticket_create_filter_screen.h"
#include "modules/ticket/ticket_create_screen.h"
#include "modules/ticket/ticket_details_screen.h"
#include "modules/ticket/ticket_edit_screen.h"
#include "modules/ticket/ticket_view_screen.h"
#include "shared/forms/edit_forms.h"

namespace tickets {

void registerModule()
{
    routes::registerFactory(route::TicketViewScreen, [](const boost::json::value&) { return new TicketViewScreen; });
    routes::registerFactory(route::TicketCreateFilterScreen, [](const boost::json::value&) { return new TicketCreateFilterScreen; });
    // The notification drawer and the schedule hand a ticket record (an empty one when it was not found).
    routes::registerFactory(route::TicketDetailsScreen,
                            [](const boost::json::value& record) { return new TicketDetailsScreen(routes::args::record(record)); });
    routes::registerFactory(route::CustomerTicketViewScreen, [](const boost::json::value&) { return new CustomerTicketViewScreen; });
    routes::registerFactory(route::TicketCreateScreen, [](const boost::json::value&) { return new TicketCreateScreen; });
    // The form is registered under the route's own text, and the factory below asks for it by the
    // same text; the two must stay equal.
    forms::registerEditForm({.name = route::TicketEditScreen.text(),
                             .model = QStringLiteral("Ticket"),
                             .open = [](boost::json::object record) { return new TicketEditScreen(std::move(record)); },
                             .sent = TicketEditScreen::sendRules()});
    routes::registerFactory(route::TicketEditScreen, [](const boost::json::value& record) {
        return forms::openEdit(route::TicketEditScreen.text(), routes::args::record(record));
    });
    routes::registerFactory(route::CustomerTicketCreateScreen, [](const boost::json::value&) { return new CustomerTicketCreateScreen; });
    // Both edit forms work on the model "Ticket", so the name is what tells the customer form from
    // the staff one.
    forms::registerEditForm({.name = route::CustomerTicketEditScreen.text(),
                             .model = QStringLiteral("Ticket"),
                             .open = [](boost::json::object record) { return new CustomerTicketEditScreen(std::move(record)); },
                             .sent = CustomerTicketEditScreen::sendRules()});
    routes::registerFactory(route::CustomerTicketEditScreen, [](const boost::json::value& record) {
        // Goes through the registered form instead of constructing the screen directly.
        return forms::openEdit(route::CustomerTicketEditScreen.text(), routes::args::record(record));
    });
}

} // namespace tickets
