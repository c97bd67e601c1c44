/*
 * Ties four route names to factories for the side menu, the notification drawer and the two log
 * screens. Each factory ignores its JSON argument and builds a new widget without passing a
 * parent, so the caller has to place it.
 */
#include "widgets/drawer/drawer_routes.h"

#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/logs/log_screen.h"
#include "modules/logs/logs_configurations_screen.h"
#include "modules/notification/notification_drawer.h"
#include "widgets/drawer/side_menu_drawer.h"

namespace drawers {

void registerRoutes()
{
    routes::registerFactory(route::SideMenuDrawer, [](const boost::json::value&) { return new SideMenuDrawer; });
    routes::registerFactory(route::NotificationDrawer, [](const boost::json::value&) { return new NotificationDrawer; });
    routes::registerFactory(route::LogScreen, [](const boost::json::value&) { return new LogScreen; });
    routes::registerFactory(route::LogsConfigurationsScreen, [](const boost::json::value&) { return new LogsConfigurationsScreen; });
}

} // namespace drawers
