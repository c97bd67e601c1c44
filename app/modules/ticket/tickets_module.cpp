#include "modules/ticket/tickets_module.h"

namespace tickets {

void registerModule()
{
}

} // namespace tickets
