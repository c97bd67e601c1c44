#pragma once
// Named permission checks: each answers whether the signed-in user holds one permission id.

class PermissionCustomerAndServices {
public:
    static bool customerViewAny(); // 1010
    static bool serviceViewAny();  // 3010
    static bool leadsViewAny();    // 21010
    static bool quoteViewAny();    // 22010
};

class PermissionEmployeesAndTeams {
public:
    static bool employeeViewAny();        // 2010
    static bool actualTimesheetViewAny(); // 5010
    static bool teamViewAny();            // 6010
    static bool timesheetLayoutViewAny(); // 9010
    static bool timeOffViewAny();         // 35010
    static bool timeOffList();            // 35070
};

class PermissionVendors {
public:
    static bool hasServiceContactsViewAnyPermission(); // 4010
    static bool hasVendorsViewAnyPermission();         // 10010
};

class PermissionTicket {
public:
    static bool hasTicketViewAnyPermission(); // 8010
};

class PermissionTask {
public:
    static bool hasTaskViewAnyPermission(); // 28010
};

class PermissionChat {
public:
    // Opens both SMS and fax: there is no separate fax permission.
    static bool hasSmsViewAnyPermission(); // 32010
};
