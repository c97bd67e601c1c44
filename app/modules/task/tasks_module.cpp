#include "modules/task/tasks_module.h"

namespace tasks {

void registerModule()
{
}

} // namespace tasks
