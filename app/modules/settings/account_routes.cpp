/*
 * Ties four route names to factories that ignore their JSON argument and build a new page without
 * a parent on each call, so whoever asks for a page by name has to take over the widget.
 */
#include "modules/settings/account_routes.h"

#include "core/route_names.h"
#include "core/route_registry.h"
#include "modules/profile/profile_screen.h"
#include "modules/reports/faq_screen.h"
#include "modules/reports/refund_policy_screen.h"
#include "modules/settings/settings_screen.h"

namespace account {

void registerRoutes()
{
    routes::registerFactory(route::SettingsScreen, [](const boost::json::value&) { return new SettingsScreen; });
    routes::registerFactory(route::ProfileScreen, [](const boost::json::value&) { return new ProfileScreen; });
    routes::registerFactory(route::FAQScreen, [](const boost::json::value&) { return new FAQScreen; });
    routes::registerFactory(route::RefundPolicyScreen, [](const boost::json::value&) { return new RefundPolicyScreen; });
}

} // namespace account
