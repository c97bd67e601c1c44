#pragma once
// Every module library's screens, added to the route registry: called once by the program before its
// first screen, and by the tests that open screens by name. Adding a module means adding it here.

#include "modules/chatV2/chat_module.h"
#include "modules/customer/customers_module.h"
#include "modules/employees/staff_module.h"
#include "modules/fax/faxsms_module.h"
#include "modules/leads/leads_module.h"
#include "modules/task/tasks_module.h"
#include "modules/ticket/tickets_module.h"
#include "modules/vendor/vendors_module.h"

namespace modules {

inline void registerAll()
{
    chat::registerModule();
    faxsms::registerModule();
    customers::registerModule();
    tickets::registerModule();
    leads::registerModule();
    tasks::registerModule();
    vendors::registerModule();
    staff::registerModule();
}

} // namespace modules
