#pragma once
// Every screen opened by name, with the argument keys it takes. Callers open screens through these
// constants only, so a misspelt name fails to build, and `unregistered()` lists the names nobody has
// registered yet (start-up logs them; a test asserts none is left).

#include <QString>
#include <QStringList>

#include <string_view>

#include <span>

namespace route {

struct Route {
    enum class Arguments { None, Keys, Record };
    QLatin1StringView name;
    Arguments arguments = Arguments::None;
    // The keys of the argument object (Arguments::Keys); a record screen takes a whole record instead.
    std::span<const char* const> keys = {};

    QString text() const { return QString(name); }
    // Whether an argument object with this key may be handed to the route.
    bool accepts(std::string_view key) const;
};

namespace keys {
inline constexpr const char* ChatScreen[] = {"room", "name", "userName", "sessionToken", "description"};
inline constexpr const char* NumberAndSource[] = {"number", "source"};
// The new-task form: the parent project's record, or none.
inline constexpr const char* CreateTaskScreen[] = {"parent"};
// The project details: the project's record, its subtasks in the list and the owners text.
inline constexpr const char* TaskProjectDetailsScreen[] = {"record", "subtasks", "owners"};
// The customer's "id" as text and, for the edit form, the service line's record.
inline constexpr const char* CustomerService[] = {"customerId", "serviceLine"};
// A picture found in a note: its address as the note's "src" gives it.
inline constexpr const char* ImageDetailScreen[] = {"imageSrc"};
} // namespace keys

using namespace Qt::Literals::StringLiterals;
using A = Route::Arguments;

// Shell: drawers, logs, account pages.
inline constexpr Route SideMenuDrawer{"SideMenuDrawer"_L1};
inline constexpr Route NotificationDrawer{"NotificationDrawer"_L1};
inline constexpr Route LogScreen{"LogScreen"_L1};
inline constexpr Route LogsConfigurationsScreen{"LogsConfigurationsScreen"_L1};
inline constexpr Route SettingsScreen{"SettingsScreen"_L1};
inline constexpr Route ProfileScreen{"ProfileScreen"_L1};
inline constexpr Route FAQScreen{"FAQScreen"_L1};
inline constexpr Route RefundPolicyScreen{"RefundPolicyScreen"_L1};

// Chat.
inline constexpr Route ChatListScreen{"ChatListScreen"_L1};
inline constexpr Route ChatScreen{"ChatScreen"_L1, A::Keys, keys::ChatScreen};

// Fax and SMS.
inline constexpr Route FaxViewScreen{"FaxViewScreen"_L1};
inline constexpr Route FaxCreateScreen{"FaxCreateScreen"_L1, A::Keys, keys::NumberAndSource};
inline constexpr Route SmschatViewScreen{"SmschatViewScreen"_L1};
inline constexpr Route SmschatCreateScreen{"SmschatCreateScreen"_L1, A::Keys, keys::NumberAndSource};

// Customers.
inline constexpr Route CustomerViewScreen{"CustomerViewScreen"_L1};
inline constexpr Route CustomerInvoiceViewScreen{"CustomerInvoiceViewScreen"_L1};
inline constexpr Route CustomerTicketViewScreen{"CustomerTicketViewScreen"_L1};
inline constexpr Route CustomerDetailsScreen{"CustomerDetailsScreen"_L1, A::Record};
inline constexpr Route CustomerCreateScreen{"CustomerCreateScreen"_L1};
inline constexpr Route CustomerEditScreen{"CustomerEditScreen"_L1, A::Record};
inline constexpr Route CustomerServiceCreateScreen{"CustomerServiceCreateScreen"_L1, A::Keys, keys::CustomerService};
inline constexpr Route CustomerServiceEditScreen{"CustomerServiceEditScreen"_L1, A::Keys, keys::CustomerService};

// Tickets.
inline constexpr Route TicketViewScreen{"TicketViewScreen"_L1};
inline constexpr Route TicketDetailsScreen{"TicketDetailsScreen"_L1, A::Record};
inline constexpr Route TicketCreateScreen{"TicketCreateScreen"_L1};
inline constexpr Route TicketEditScreen{"TicketEditScreen"_L1, A::Record};
inline constexpr Route TicketCreateFilterScreen{"TicketCreateFilterScreen"_L1};
inline constexpr Route CustomerTicketCreateScreen{"CustomerTicketCreateScreen"_L1};
inline constexpr Route CustomerTicketEditScreen{"CustomerTicketEditScreen"_L1, A::Record};

// Leads and quotes.
inline constexpr Route LeadsViewScreen{"LeadsViewScreen"_L1};
inline constexpr Route QuoteViewScreen{"QuoteViewScreen"_L1};
inline constexpr Route LeadsDetailsScreen{"LeadsDetailsScreen"_L1, A::Record};
inline constexpr Route LeadsCreateScreen{"LeadsCreateScreen"_L1};
inline constexpr Route LeadsEditScreen{"LeadsEditScreen"_L1, A::Record};

// Tasks and time.
inline constexpr Route TaskViewScreen{"TaskViewScreen"_L1};
inline constexpr Route TaskDetailsScreen{"TaskDetailsScreen"_L1, A::Record};
inline constexpr Route TaskProjectDetailsScreen{"TaskProjectDetailsScreen"_L1, A::Keys, keys::TaskProjectDetailsScreen};
inline constexpr Route CreateTaskScreen{"CreateTaskScreen"_L1, A::Keys, keys::CreateTaskScreen};
inline constexpr Route EditTaskScreen{"EditTaskScreen"_L1, A::Record};
inline constexpr Route ScheduleViewScreen{"ScheduleViewScreen"_L1};
inline constexpr Route TimesheetViewScreen{"TimesheetViewScreen"_L1};
inline constexpr Route NewAvailabilityRequestScreen{"NewAvailabilityRequestScreen"_L1};

// Vendors and services.
inline constexpr Route VendorViewScreen{"VendorViewScreen"_L1};
inline constexpr Route ServiceViewScreen{"ServiceViewScreen"_L1};
inline constexpr Route ServiceContactViewScreen{"ServiceContactViewScreen"_L1};

// Staff.
inline constexpr Route EmployeesViewScreen{"EmployeesViewScreen"_L1};
inline constexpr Route TeamsViewScreen{"TeamsViewScreen"_L1};
inline constexpr Route TeamsInformationScreen{"TeamsInformationScreen"_L1};
// The picture of an employee note.
inline constexpr Route ImageDetailScreen{"ImageDetailScreen"_L1, A::Keys, keys::ImageDetailScreen};

// Every route above.
std::span<const Route* const> all();
// The names of routes nobody registered a factory for; empty once every module has registered.
QStringList unregistered();

} // namespace route
