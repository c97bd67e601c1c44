#include "modules/vendor/vendors_module.h"

#include "core/route_names.h"
#include "core/route_registry.h"

namespace vendors {

void registerModule()
{
    // Placeholders until the module's screens are built.
    routes::registerPlaceholder(route::VendorViewScreen);
    routes::registerPlaceholder(route::ServiceViewScreen);
    routes::registerPlaceholder(route::ServiceContactViewScreen);
}

} // namespace vendors
