#include "modules/customer/customers_module.h"

namespace customers {

void registerModule()
{
}

} // namespace customers
