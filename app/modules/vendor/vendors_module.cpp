#include "modules/vendor/vendors_module.h"

namespace vendors {

void registerModule()
{
}

} // namespace vendors
