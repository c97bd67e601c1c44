/*
 * Finds a record through the child-list query filtered on its own "id", page 1, and takes from the
 * reply the row that matches.
 */
#include "Api/whole_record.h"

#include "Api/api_request.h"
#include "Api/api_types.h"
#include "Api/crud_api.h"
#include "core/json.h"

namespace api {

QCoro::Task<std::optional<boost::json::object>> readWholeRecord(QString model, QString id, session::Work work)
{
    if (id.isEmpty())
        co_return std::nullopt;
    const QString key = ChildDataKey(model, QStringLiteral("id"), id, 1);
    const RecordMap query = ListQuery::child(model, 1, QStringLiteral("id"), id).toMap();
    auto reading = CrudApi::getData(key, query, storedToken(), std::move(work));
    const ApiResult result = co_await std::move(reading);
    // Rows that are not objects or lack an "id" are passed over; a reply without rows falls
    // through to none.
    for (const auto& row : result.data) {
        const auto* record = row.if_object();
        const auto* rowId = record ? record->if_contains("id") : nullptr;
        if (rowId && json::textOf(*rowId) == id)
            co_return *record;
    }
    co_return std::nullopt;
}

} // namespace api
