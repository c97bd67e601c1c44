#include "modules/vendor/vendors_module.h"

#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/service_contact/service_contact_view_screen.h"
#include "modules/services/service_view_screen.h"
#include "modules/vendor/vendor_view_screen.h"

namespace vendors {

void registerModule()
{
    routes::registerFactory(route::VendorViewScreen, [](const boost::json::value&) { return new VendorViewScreen; });
    routes::registerFactory(route::ServiceViewScreen, [](const boost::json::value&) { return new ServiceViewScreen; });
    routes::registerFactory(route::ServiceContactViewScreen, [](const boost::json::value&) { return new ServiceContactViewScreen; });
}

} // namespace vendors
