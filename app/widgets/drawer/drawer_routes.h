#pragma once
// Registers the side menu, the notification drawer and the two log screens with the route registry,
// so that screens of every subsystem reach them by name ("SideMenuDrawer", "NotificationDrawer",
// "LogScreen", "LogsConfigurationsScreen"). Called once at start; calling it again changes nothing.

namespace drawers {
void registerRoutes();
} // namespace drawers
