#include "modules/employees/staff_module.h"

namespace staff {

void registerModule()
{
}

} // namespace staff
