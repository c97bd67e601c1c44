/*
 * Ties each named check to one fixed numeric id and returns the answer of
 * PermissionManager::hasPermission unchanged. Nothing is cached or combined here: a call asks the
 * manager anew, and no check looks at the id of another. A screen that depends on two permissions
 * has to call both checks itself.
 */
#include "modules/permissions/permissions.h"

#include "modules/login/cubit/permission_manager.h"

bool PermissionCustomerAndServices::customerViewAny()
{
    return PermissionManager::hasPermission(1010);
}
bool PermissionCustomerAndServices::serviceViewAny()
{
    return PermissionManager::hasPermission(3010);
}
bool PermissionCustomerAndServices::leadsViewAny()
{
    return PermissionManager::hasPermission(21010);
}
bool PermissionCustomerAndServices::quoteViewAny()
{
    return PermissionManager::hasPermission(22010);
}

bool PermissionEmployeesAndTeams::employeeViewAny()
{
    return PermissionManager::hasPermission(2010);
}
bool PermissionEmployeesAndTeams::actualTimesheetViewAny()
{
    return PermissionManager::hasPermission(5010);
}
bool PermissionEmployeesAndTeams::teamViewAny()
{
    return PermissionManager::hasPermission(6010);
}
bool PermissionEmployeesAndTeams::timesheetLayoutViewAny()
{
    return PermissionManager::hasPermission(9010);
}
bool PermissionEmployeesAndTeams::timeOffViewAny()
{
    return PermissionManager::hasPermission(35010);
}
// Asks for 35070, not the 35010 of timeOffViewAny, so the two are checked apart and neither can be
// used in place of the other.
bool PermissionEmployeesAndTeams::timeOffList()
{
    return PermissionManager::hasPermission(35070);
}

bool PermissionVendors::hasServiceContactsViewAnyPermission()
{
    return PermissionManager::hasPermission(4010);
}
bool PermissionVendors::hasVendorsViewAnyPermission()
{
    return PermissionManager::hasPermission(10010);
}

bool PermissionTicket::hasTicketViewAnyPermission()
{
    return PermissionManager::hasPermission(8010);
}

bool PermissionTask::hasTaskViewAnyPermission()
{
    return PermissionManager::hasPermission(28010);
}

bool PermissionChat::hasSmsViewAnyPermission()
{
    return PermissionManager::hasPermission(32010);
}
