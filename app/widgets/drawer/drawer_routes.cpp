#include "widgets/drawer/drawer_routes.h"

#include "core/route_registry.h"
#include "modules/logs/log_screen.h"
#include "modules/logs/logs_configurations_screen.h"
#include "modules/notification/notification_drawer.h"
#include "widgets/drawer/side_menu_drawer.h"

namespace drawers {

void registerRoutes()
{
    routes::registerFactory(QStringLiteral("SideMenuDrawer"), [](const boost::json::value&) { return new SideMenuDrawer; });
    routes::registerFactory(QStringLiteral("NotificationDrawer"), [](const boost::json::value&) { return new NotificationDrawer; });
    routes::registerFactory(QStringLiteral("LogScreen"), [](const boost::json::value&) { return new LogScreen; });
    routes::registerFactory(QStringLiteral("LogsConfigurationsScreen"),
                            [](const boost::json::value&) { return new LogsConfigurationsScreen; });
}

} // namespace drawers
