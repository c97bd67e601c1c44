/*
 * Fills two registries with the screens of this module and then has no further part in opening
 * them. View screens go to the route registry as factories keyed by a route constant. Edit screens
 * go to the form registry as a name, a model, a function that builds the screen from a JSON
 * record, and the screen's own send rules. Building happens later, when a registry calls the
 * stored lambda.
 */
#include "modules/vendor/vendors_module.h"

#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/service_contact/service_contact_view_screen.h"
#include "modules/services/service_view_screen.h"
#include "modules/service_contact/service_contact_screens.h"
#include "modules/services/service_form_screen.h"
#include "modules/vendor/vendor_forms.h"
#include "modules/vendor/vendor_invoice_forms.h"
#include "modules/vendor/vendor_view_screen.h"
#include "core/json.h"
#include "shared/forms/edit_forms.h"

namespace vendors {

void registerModule()
{
    // The view factories drop their JSON argument, so a value passed when one of these screens is
    // opened by route does not reach it.
    routes::registerFactory(route::VendorViewScreen, [](const boost::json::value&) { return new VendorViewScreen; });
    routes::registerFactory(route::ServiceViewScreen, [](const boost::json::value&) { return new ServiceViewScreen; });
    routes::registerFactory(route::ServiceContactViewScreen, [](const boost::json::value&) { return new ServiceContactViewScreen; });
    // sendRules() runs here, once, at registration, while open runs for an edit and takes the
    // record by value so that it can be moved into the screen.
    forms::registerEditForm({.name = QStringLiteral("VendorEditScreen"),
                             .model = QStringLiteral("VendorForm"),
                             .open = [](boost::json::object record) { return new VendorEditScreen(std::move(record)); },
                             .sent = VendorEditScreen::sendRules()});
    forms::registerEditForm({.name = QStringLiteral("VendorInvoiceEditScreen"),
                             .model = QStringLiteral("VendorInvoices"),
                             .open =
                                 [](boost::json::object record) {
                                     // The id is read in a statement of its own because the next
                                     // line moves the record away, and C++ does not fix the order
                                     // in which call arguments are evaluated.
                                     const QString id = json::textOr(record, "id");
                                     return new VendorInvoiceEditScreen(id, std::move(record));
                                 },
                             .sent = VendorInvoiceEditScreen::sendRules()});
    forms::registerEditForm({.name = QStringLiteral("ServiceEditScreen"),
                             .model = QStringLiteral("Service"),
                             .open = [](boost::json::object record) { return new ServiceEditScreen(std::move(record)); },
                             .sent = ServiceEditScreen::sendRules()});
    forms::registerEditForm({.name = QStringLiteral("ServiceContactEditScreen"),
                             .model = QStringLiteral("ServicesContacts"),
                             .open = [](boost::json::object record) { return new ServiceContactEditScreen(std::move(record)); },
                             .sent = ServiceContactEditScreen::sendRules()});
}

} // namespace vendors
