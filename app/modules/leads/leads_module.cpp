/*
 * Ties the route names of leads and quotes to functions that build their screens. The list and
 * create factories ignore the value they are given, while the details factory first turns it into
 * a record object. The two edit forms go into the edit-form registry with their model, opener and
 * send rules, and the lead edit route opens its form through that registry.
 */
#include "modules/leads/leads_module.h"

#include "core/route_args.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/leads/lead_form.h"
#include "modules/leads/leads_details_screen.h"
#include "modules/leads/leads_view_screen.h"
#include "modules/leads/quote_form.h"
#include "modules/leads/quote_view_screen.h"
#include "shared/forms/edit_forms.h"

namespace leads {

void registerModule()
{
    routes::registerFactory(route::LeadsViewScreen, [](const boost::json::value&) { return new LeadsViewScreen; });
    routes::registerFactory(route::QuoteViewScreen, [](const boost::json::value&) { return new QuoteViewScreen; });
    routes::registerFactory(route::LeadsDetailsScreen,
                            [](const boost::json::value& record) { return new LeadsDetailsScreen(routes::args::record(record)); });
    forms::registerEditForm({.name = route::LeadsEditScreen.text(),
                             .model = QStringLiteral("Leads"),
                             .open = [](boost::json::object record) { return new LeadsEditScreen(std::move(record)); },
                             .sent = LeadsEditScreen::sendRules()});
    // The name handed to openEdit() is the one the lead form is registered under above, so the two
    // must change together.
    routes::registerFactory(route::LeadsEditScreen, [](const boost::json::value& record) {
        return forms::openEdit(route::LeadsEditScreen.text(), routes::args::record(record));
    });
    // Registered under a literal name; this function adds no route factory for it.
    forms::registerEditForm({.name = QStringLiteral("QuoteEditScreen"),
                             .model = QStringLiteral("Quote"),
                             .open = [](boost::json::object record) { return new QuoteEditScreen(std::move(record)); },
                             .sent = QuoteEditScreen::sendRules()});
    routes::registerFactory(route::LeadsCreateScreen, [](const boost::json::value&) { return new LeadsCreateScreen; });
}

} // namespace leads
