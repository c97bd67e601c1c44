/*
 * Turns server replies, stored data and permission checks into the values the home screens show.
 * Chart replies are checked point by point, module entries are built from a fixed table filtered
 * by permission and then merged into the stored registry, and switches and counts are read
 * strictly as integers. The functions keep no state of their own between calls, so a new
 * permission shows up at the next call.
 */
#include "modules/home/home_data.h"

#include "modules/permissions/permissions.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace home {

BarSeries ticketSeries(const QList<ModelData>& points)
{
    return BarSeries::ofModelData(QStringLiteral("Tickets"), points, QColor(0, 188, 212));
}

BarSeries taskSeries(const QList<ModelData>& points)
{
    return BarSeries::ofModelData(QStringLiteral("Task"), points, QColor(255, 87, 34));
}

ChartPoints chartPoints(const boost::json::value* data)
{
    ChartPoints out;
    const auto* list = data ? data->if_array() : nullptr;
    if (!list) {
        out.error = QStringLiteral("\"data\" is not a list");
        return out;
    }
    out.points.reserve(list->size());
    for (const auto& element : *list) {
        const auto* point = element.if_object();
        const auto* year = point ? point->if_contains("year") : nullptr;
        const auto* total = point ? point->if_contains("total") : nullptr;
        if (!point) {
            // Assigning the whole result drops the points gathered so far, so a reply with one bad
            // element gives an error and no partial chart.
            out = {{}, QStringLiteral("a chart point is not a map: ") + json::textOf(element)};
            return out;
        }
        // The number's JSON type counts, not its value: 3 passes, while 3.0 and "3" are refused.
        if (!total || !total->is_int64()) {
            out = {{}, QStringLiteral("\"total\" is not an integer: ") + (total ? json::textOf(*total) : QStringLiteral("null"))};
            return out;
        }
        // A missing year does not fail the reply; the point gets the text "null" as its year.
        out.points.append({year ? json::textOf(*year) : QStringLiteral("null"), int(total->get_int64())});
    }
    // Years are compared as text, so "10" comes before "9"; four-digit years sort as expected.
    // Points with equal years keep the reply's order.
    std::stable_sort(out.points.begin(), out.points.end(), [](const ModelData& a, const ModelData& b) { return a.year < b.year; });
    return out;
}

std::span<const HomeModule> homeModules()
{
    // The table is static because the returned span points into it. It holds the addresses of the
    // checks, not their results, so a permission is tested when permitted() is called.
    static constexpr std::array<HomeModule, 14> modules{{
        {"FaxGroupF0P1", 32010, &PermissionChat::hasSmsViewAnyPermission},
        {"ChatgroupF0P1", 32010, &PermissionChat::hasSmsViewAnyPermission},
        {"CustomerF0P1", 1010, &PermissionCustomerAndServices::customerViewAny},
        {"ServiceF0P1", 3010, &PermissionCustomerAndServices::serviceViewAny},
        {"LeadsF0P1", 21010, &PermissionCustomerAndServices::leadsViewAny},
        {"QuoteF0P1", 22010, &PermissionCustomerAndServices::quoteViewAny},
        {"EmployeeF0P1", 2010, &PermissionEmployeesAndTeams::employeeViewAny},
        {"TeamF0P1", 6010, &PermissionEmployeesAndTeams::teamViewAny},
        {"EmployeeAvailabilityFormF0P1", 35010, &PermissionEmployeesAndTeams::timeOffViewAny},
        {"ActualTimeSheetF0P1", 5010, &PermissionEmployeesAndTeams::actualTimesheetViewAny},
        {"VendorFormF0P1", 10010, &PermissionVendors::hasVendorsViewAnyPermission},
        {"ServicesContactsF0P1", 4010, &PermissionVendors::hasServiceContactsViewAnyPermission},
        {"TaskF0P1", 28010, &PermissionTask::hasTaskViewAnyPermission},
        {"TicketF0P1", 8010, &PermissionTicket::hasTicketViewAnyPermission},
    }};
    return modules;
}

boost::json::array buildPermissionModules()
{
    boost::json::array entries;
    for (const HomeModule& module : homeModules())
        if (module.permitted())
            entries.push_back(boost::json::object{{"dataKey", module.dataKey}, {"lastUpdated", nullptr}});
    return entries;
}

boost::json::array mergeRegistry(const boost::json::value* stored, const boost::json::array& seeded)
{
    boost::json::array merged;
    // The position of each dataKey in `merged`, keyed by the key's JSON text so that 5 and "5" differ.
    std::unordered_map<std::string, std::size_t> position;
    auto add = [&](const boost::json::value& element) {
        const auto* entry = element.if_object();
        const auto* key = entry ? entry->if_contains("dataKey") : nullptr;
        if (!key || key->is_null())
            return;
        // The size before the append is the new entry's position. When the key is already known,
        // try_emplace leaves the old position alone and the entry there is overwritten.
        auto [it, inserted] = position.try_emplace(json::serialize(*key), merged.size());
        if (inserted)
            merged.push_back(*entry);
        else
            merged[it->second] = *entry;
    };
    if (const auto* list = stored ? stored->if_array() : nullptr)
        for (const auto& element : *list)
            add(element);
    // Seeded entries come last and so win: stored [A, B] with seeded [B2, C], where B2 has B's
    // key, gives [A, B2, C]. A seeded module's null "lastUpdated" thus replaces the stored one.
    for (const auto& element : seeded)
        add(element);
    return merged;
}

bool isSwitchedOn(const boost::json::object* authUser, std::string_view key)
{
    const auto* value = authUser ? authUser->if_contains(key) : nullptr;
    // The value true and the text "1" both count as off.
    return value && value->is_int64() && value->get_int64() == 1;
}

boost::json::object zeroCounts()
{
    return {{"new", 0}, {"overDue", 0}};
}

std::int64_t countOf(const boost::json::object& counts, std::string_view key)
{
    const auto* value = counts.if_contains(key);
    // A missing key, a null, a text or a fraction counts as 0.
    return value && value->is_int64() ? value->get_int64() : 0;
}

} // namespace home
