/*
 * Turns a child record into its "addNote" body, posts it, and reloads the parent's first cached
 * page when the child was stored. create() chains these steps; send() and refreshChildList() are
 * the same steps for callers that act in between.
 */
#include "shared/screen_parts/child_records.h"
#include "Api/crud_api.h"

#include "Api/api_types.h"
#include "Api/sync_cache.h"
#include "core/json.h"
#include "core/logging.h"
#include "shared/screen_parts/screen_writes.h"

#include <boost/json/array.hpp>

namespace childrecords {

QString firstPageKey(const Child& child)
{
    return ChildDataKey(child.model, child.parentKey, json::textOf(child.parentId), 1);
}

boost::json::object body(const Child& child)
{
    boost::json::object out;
    out["model"] = child.model.toStdString();
    out[child.parentKey.toStdString()] = child.parentId;
    // A field named like "model" or the parent key replaces the value set above.
    for (const auto& [key, value] : child.fields)
        out[key] = value;
    return out;
}

QCoro::Task<> refreshChildList(QString dataKey, session::Work work)
{
    boost::json::array modules;
    modules.push_back(boost::json::object{{"dataKey", dataKey.toStdString()}, {"lastUpdated", nullptr}});
    auto load = SyncCache::loadModulesData(std::move(modules), work);
    if (const std::optional<QString> error = co_await load)
        qCWarning(lcSync).noquote() << "Refreshing" << dataKey << "failed:" << *error;
}

// Not a coroutine itself: the body is built from `child` before the task is returned, so `child`
// need not outlive the call.
QCoro::Task<WriteOutcome> send(const Child& child, QString token)
{
    return CrudApi::post(std::move(token), {.path = QStringLiteral("addNote"), .query = {}, .body = body(child)});
}

QCoro::Task<WriteOutcome> create(Child child, QString token)
{
    const QString dataKey = firstPageKey(child);
    // Taken before the send, so the refresh belongs to the session that wrote.
    const session::Work work = session::Work::now();
    auto write = send(child, std::move(token));
    WriteOutcome outcome = co_await write;
    if (outcome.stored()) {
        auto refresh = refreshChildList(dataKey, work);
        co_await refresh;
    }
    co_return outcome;
}

} // namespace childrecords
