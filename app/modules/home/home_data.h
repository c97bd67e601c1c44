#pragma once
// The data rules both home screens share: the modules seeded into the module-cache registry, the
// registry merge, the bar-chart points and the switches of the signed-in user's record.

#include "core/json.h"
#include "widgets/dashboard/dashboard_widget.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace home {

// The series of the two home charts: "Tickets" in cyan and "Task" in deep orange.
BarSeries ticketSeries(const QList<ModelData>& points);
BarSeries taskSeries(const QList<ModelData>& points);

// The points of a bar-chart reply's "data": each element a map whose "year" is taken in its text form
// and whose "total" is an integer, sorted by year as text. The error text when the reply breaks that.
struct ChartPoints {
    QList<ModelData> points;
    QString error; // empty when the points are good
};
ChartPoints chartPoints(const boost::json::value* data);

// A module of the home screen: its first page and the check that lets the user see it.
struct HomeModule {
    const char* dataKey;
    int permissionId;
    bool (*permitted)();
};
// The fourteen home modules, in seeding order.
std::span<const HomeModule> homeModules();

// {"dataKey", "lastUpdated": null} for every module the user may see, in table order.
boost::json::array buildPermissionModules();

// The registry after a preparation: the stored maps (a stored value that is not a list counts as
// empty; elements that are not maps are dropped), then the seeded entries; entries without a
// "dataKey" are dropped, and a later entry with the same "dataKey" takes the place of the first.
boost::json::array mergeRegistry(const boost::json::value* stored, const boost::json::array& seeded);

// A switch of the user record ("active_chat", "active_notification"): on only for the integer 1.
bool isSwitchedOn(const boost::json::object* authUser, std::string_view key);

// {"new": 0, "overDue": 0}.
boost::json::object zeroCounts();
// A count of a counts map as shown: the integer, 0 for anything else.
std::int64_t countOf(const boost::json::object& counts, std::string_view key);

} // namespace home
