/*
 * Builds the ticket filter editor on the shared base, fills its five option boxes from the ticket
 * lookups, and rearranges the base's saved filter into the order the tickets need. The constructor
 * starts five independent loads, and each fills its own box when it ends.
 */
#include "modules/filters/Ticket/ticket_create_filter_screen.h"

#include "Api/request_support.h"
#include "core/detach.h"
#include "core/json.h"
#include "widgets/formFields/typing_limit.h"

#include <QLineEdit>
#include <QPointer>

// The criteria must stay in the order of the Box enum, because setOptions and filterBody find a
// box by that number: Statuses is 2, so "list_status" has to stand third.
TicketCreateFilterScreen::TicketCreateFilterScreen(QWidget* parent)
    : FilterEditorBase(
          {
              .model = QStringLiteral("Ticket"),
              .criteria = {{QStringLiteral("employee_id"), QStringLiteral("Employees"), {}},
                           {QStringLiteral("team_id"), QStringLiteral("Teams"), {}},
                           {QStringLiteral("list_status"), QStringLiteral("Status"), {}},
                           {QStringLiteral("list_ticket_types"), QStringLiteral("Type"), {}},
                           {QStringLiteral("priority"), QStringLiteral("Priority"), {}}},
              .sortingFields = ticketSortingFields(),
              .searchingFields = ticketSearchingFields(),
          },
          parent)
{
    setObjectName(QStringLiteral("TicketCreateFilterScreen"));
    nameEdit()->setPlaceholderText(QStringLiteral("Enter Filter Name"));
    limitTyping(nameEdit(), 255);
    detach(fetch(Types, TicketLookups::types));
    detach(fetch(Statuses, TicketLookups::statuses));
    detach(fetch(Priorities, TicketLookups::priorities));
    detach(fetch(Employees, TicketLookups::employees));
    detach(fetch(Teams, TicketLookups::teams));
}

QCoro::Task<> TicketCreateFilterScreen::fetch(int box, TicketLookups::Member member)
{
    // The editor can be closed while the lookup is under way. The guarded pointer is checked
    // before any member is touched, and a load without a result leaves the box as it was.
    QPointer<TicketCreateFilterScreen> self(this);
    const auto items = co_await TicketLookups::loadCatching(api::baseUrl(), member);
    if (!self || !items)
        co_return;
    QList<LookupOption> options;
    for (const auto& item : *items) {
        const auto& object = item.as_object();
        const auto* name = object.if_contains("name");
        // A missing or null name gives an option with an empty label; its id is still kept.
        options.append({json::textOf(object.at("id")), name && !name->is_null() ? json::textOf(*name) : QString()});
    }
    setOptions(box, std::move(options));
}

SavedFilter TicketCreateFilterScreen::filterBody() const
{
    SavedFilter body = FilterEditorBase::filterBody();
    auto& filter = body["filter"].as_object();
    const auto& boxes = filter["filters"].as_array();
    // The boxes are copied into a new array, since `boxes` refers to the very array replaced
    // below. The enum values picked are 3, 4, 2, 0, 1.
    boost::json::array ordered;
    for (int box : {Types, Priorities, Statuses, Employees, Teams})
        ordered.push_back(boxes.at(std::size_t(box)));
    filter["filters"] = std::move(ordered);
    filter["sorting"] = boost::json::array{
        boost::json::object{{"attribute", sortingField().value_or(QStringLiteral("ticket_number")).toStdString()},
                            {"direction", sortingType().value_or(QStringLiteral("asc")).toStdString()}}};
    return body;
}
