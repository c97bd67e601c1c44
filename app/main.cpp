#include "main.h"

#include "core/detach.h"
#include "engine/application.h"
#include "modules/chatV2/chat_module.h"
#include "modules/customer/customers_module.h"
#include "modules/employees/staff_module.h"
#include "modules/fax/faxsms_module.h"
#include "modules/leads/leads_module.h"
#include "modules/task/tasks_module.h"
#include "modules/ticket/tickets_module.h"
#include "modules/vendor/vendors_module.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT void quenridge_app_main(engine::AppContext* context)
{
    // Each module adds its screens to the route registry before the first screen is shown.
    chat::registerModule();
    faxsms::registerModule();
    customers::registerModule();
    tickets::registerModule();
    leads::registerModule();
    tasks::registerModule();
    vendors::registerModule();
    staff::registerModule();
    detach(main::main(context));
}
