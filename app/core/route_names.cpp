/*
 * Answers which argument keys a route takes and which routes still lack a factory. The second
 * answer joins the route table kept here with the registry's own table, so it is only as complete
 * as the list in all() and changes as factories are registered or removed.
 */
#include "core/route_names.h"

#include "core/route_registry.h"

#include <algorithm>

namespace route {

bool Route::accepts(std::string_view key) const
{
    switch (arguments) {
    case Arguments::None:
        return false;
    case Arguments::Record:
        // A record's keys are its data fields, not a fixed set, so any key passes.
        return true;
    case Arguments::Keys:
        break;
    }
    // `key` is a string_view, so this compares characters, not addresses.
    return std::any_of(keys.begin(), keys.end(), [key](const char* known) { return key == known; });
}

std::span<const Route* const> all()
{
    // Kept by hand: a route constant added to the header must be added here too, or unregistered()
    // cannot report it. Static storage keeps the returned span valid after the call.
    static constexpr const Route* routes[] = {
        &SideMenuDrawer,
        &NotificationDrawer,
        &LogScreen,
        &LogsConfigurationsScreen,
        &SettingsScreen,
        &ProfileScreen,
        &FAQScreen,
        &RefundPolicyScreen,
        &ChatListScreen,
        &ChatScreen,
        &FaxViewScreen,
        &FaxCreateScreen,
        &SmschatViewScreen,
        &SmschatCreateScreen,
        &CustomerViewScreen,
        &CustomerInvoiceViewScreen,
        &CustomerTicketViewScreen,
        &CustomerDetailsScreen,
        &CustomerCreateScreen,
        &CustomerEditScreen,
        &CustomerServiceCreateScreen,
        &CustomerServiceEditScreen,
        &TicketViewScreen,
        &TicketDetailsScreen,
        &TicketCreateScreen,
        &TicketEditScreen,
        &TicketCreateFilterScreen,
        &CustomerTicketCreateScreen,
        &CustomerTicketEditScreen,
        &LeadsViewScreen,
        &QuoteViewScreen,
        &LeadsDetailsScreen,
        &LeadsCreateScreen,
        &LeadsEditScreen,
        &TaskViewScreen,
        &TaskDetailsScreen,
        &TaskProjectDetailsScreen,
        &CreateTaskScreen,
        &EditTaskScreen,
        &ScheduleViewScreen,
        &TimesheetViewScreen,
        &NewAvailabilityRequestScreen,
        &VendorViewScreen,
        &ServiceViewScreen,
        &ServiceContactViewScreen,
        &EmployeesViewScreen,
        &TeamsViewScreen,
        &TeamsInformationScreen,
        &ImageDetailScreen,
    };
    return routes;
}

// Asks the registry afresh on each call. A route given to registerPlaceholder() counts as
// registered and is not listed.
QStringList unregistered()
{
    QStringList names;
    for (const Route* route : all()) {
        if (!routes::isRegistered(route->text()))
            names.append(route->text());
    }
    return names;
}

} // namespace route
