#pragma once
// Registers the account pages under their names ("SettingsScreen", "ProfileScreen", "FAQScreen",
// "RefundPolicyScreen") so that other parts of the application can open them with routes::create.

namespace account {

void registerRoutes();

} // namespace account
