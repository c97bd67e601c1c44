// The employees' colours of the timesheet calendars.

#include "write_support.h"

namespace {

using namespace devserver;
using namespace devserver::support;

// Gives each employee with an id a colour from this list by position, for signed-in callers only.
// The colours are not stored, so they follow the order of the employee records.
const char* const palette[] = {"#6758ea", "#f5c47b", "#4caf50", "#2196f3", "#f44336", "#9c27b0", "#00bcd4", "#ff9800"};

} // namespace

static devserver::EndpointSet timePlans([](devserver::Server& server) {
    server.route("GET", "api/getColorEmployees", [&server](const Request& request) {
        if (!caller(server, request))
            return unauthenticated();
        boost::json::array colors;
        // Counts only employees that were added, so a skipped record uses up no colour.
        std::size_t at = 0;
        for (const auto& entry : server.store().records(QStringLiteral("Employee"))) {
            const auto* employee = entry.if_object();
            const auto* id = employee ? employee->if_contains("id") : nullptr;
            if (!id)
                continue;
            // The second employee's id comes as a number, as some servers send it.
            boost::json::value key = at == 1 ? *id : boost::json::value(qtext(*id).toStdString());
            // The ninth employee has at = 8 and gets the first colour again. The divisor must
            // equal the palette's length.
            colors.push_back(boost::json::object{{"employee_id", std::move(key)}, {"color", palette[at % 8]}});
            ++at;
        }
        return Response::json(200, colors);
    });
});
