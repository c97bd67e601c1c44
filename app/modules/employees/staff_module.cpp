#include "modules/employees/staff_module.h"

#include "Api/sync_cache.h"

namespace staff {

void registerModule()
{
    // The time-off calendar caches each focused day under "EmployeeAvailabilityFormDate<day>".
    SyncCache::registerKeyForm(QStringLiteral("EmployeeAvailabilityForm"), QStringLiteral("Date"));
}

} // namespace staff
