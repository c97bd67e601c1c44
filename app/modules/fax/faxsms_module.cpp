#include "modules/fax/faxsms_module.h"

#include "core/route_names.h"
#include "core/route_registry.h"

namespace faxsms {

void registerModule()
{
    // Placeholders until the module's screens are built.
    routes::registerPlaceholder(route::FaxViewScreen);
    routes::registerPlaceholder(route::FaxCreateScreen);
    routes::registerPlaceholder(route::SmschatViewScreen);
    routes::registerPlaceholder(route::SmschatCreateScreen);
}

} // namespace faxsms
