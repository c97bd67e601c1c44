/*
 * Sets up the shared filter editor for leads, with one criterion to pick states for and three
 * fields to sort by. The constructor starts fetchStatus() without waiting, so the editor opens
 * before its options are there. Criterion index 0 ties the parts together: the constructor
 * declares it, fetchStatus() fills it and filterBody() reads its selection.
 */
#include "modules/leads/leads_create_filter_screen.h"

#include "Api/api_request.h"
#include "core/detach.h"
#include "core/json.h"
#include "modules/leads/lead_lookups.h"
#include "shared/assets/asset_names.h"
#include "widgets/formFields/typing_limit.h"

#include <QLineEdit>
#include <QPointer>

LeadsCreateFilterScreen::LeadsCreateFilterScreen(QWidget* parent)
    : FilterEditorBase(
          {
              .model = QStringLiteral("Leads"),
              .criteria = {{QStringLiteral("status"), QStringLiteral("Status"), {}, assets::icons::filterStatus}},
              .sortingFields = {{QStringLiteral("name"), QStringLiteral("Name")},
                                {QStringLiteral("created_at"), QStringLiteral("Created Date")},
                                {QStringLiteral("updated_at"), QStringLiteral("Updated Date")}},
              .searchText = false,
          },
          parent)
{
    setObjectName(QStringLiteral("LeadsCreateFilterScreen"));
    nameEdit()->setPlaceholderText(QStringLiteral("Enter Filter Name"));
    limitTyping(nameEdit(), 255);
    detach(fetchStatus());
}

QCoro::Task<> LeadsCreateFilterScreen::fetchStatus()
{
    QPointer<LeadsCreateFilterScreen> self(this);
    const boost::json::object states = co_await leads::fetchLeadStates(api::storedToken());
    // The editor may be gone after the wait, so the pointer is tested before a member is touched.
    // An empty lookup leaves the options as they were.
    if (!self || states.empty())
        co_return;
    QList<LookupOption> options;
    for (const auto& member : states)
        options.append({QString::fromUtf8(member.key().data(), qsizetype(member.key().size())), json::textOf(member.value())});
    setOptions(0, std::move(options));
}

SavedFilter LeadsCreateFilterScreen::filterBody() const
{
    SavedFilter body = FilterEditorBase::filterBody();
    boost::json::array filters;
    // Index 0 is the place of "status" in the constructor's criteria list; reordering that list
    // means changing this index and the one given to setOptions().
    filters.push_back(idsEntry(selectedIds(0), "status"));
    filters.push_back(choiceEntry(sortingType(), "sort_type"));
    filters.push_back(choiceEntry(sortingField(), "sort_by"));
    // Replaces just the "filter" member; the other members stay as the base class filled them.
    body["filter"] = criteriaOnly(std::move(filters));
    return body;
}
