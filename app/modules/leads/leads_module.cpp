#include "modules/leads/leads_module.h"

namespace leads {

void registerModule()
{
}

} // namespace leads
