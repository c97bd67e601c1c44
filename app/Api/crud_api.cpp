/*
 * Answers pages of rows from a local cache and fills that cache from the server. getData is the
 * reading path: a cached key is answered without a request, otherwise the key is registered, the
 * change-log sync runs, and index fetches the list only if the sync left no page. loadModulesData
 * is the batch path, where getChangedModules names the pages and getDataModules brings their
 * contents. Both paths share the page entries and the registry under listModules, and hand `work`
 * to each write so that it stays tied to its session.
 */
#include "Api/crud_api.h"

#include "Api/api_request.h"
#include "Api/sync_cache.h"
#include "core/detach.h"
#include "shared/local/hive_service.h"

#include <QSet>

#include <algorithm>
#include <exception>

namespace {

// Appends {"dataKey", "lastUpdated": none} to the registry; a registry that is absent or not a list is
// started anew with this entry alone.
QCoro::Task<> registerKey(QString dataKey, session::Work work)
{
    auto stored = co_await HiveService::readData(listModules);
    boost::json::array registry;
    if (stored && stored->is_array())
        registry = std::move(stored->get_array());
    // Appended without looking for the key, so repeated fetches of one page add repeated entries;
    // withoutDuplicates collapses them in the next loadModulesData that stores something.
    registry.emplace_back(moduleMap(dataKey));
    co_await HiveService::writeData(listModules, std::move(registry), work);
}

// The registry with later duplicates of each "dataKey" removed; the first occurrence stays in place.
boost::json::array withoutDuplicates(boost::json::array registry)
{
    QSet<QString> seen;
    boost::json::array out;
    out.reserve(registry.size());
    for (auto& module : registry) {
        const auto* map = module.if_object();
        // Entries without a "dataKey" are not compared and stay. For the keys A, B, A the result
        // is A, B.
        if (map && map->contains("dataKey")) {
            const QString key = json::textOf(map->at("dataKey"));
            if (seen.contains(key))
                continue;
            seen.insert(key);
        }
        out.push_back(std::move(module));
    }
    return out;
}

boost::json::value take(boost::json::object& map, std::string_view key)
{
    // Moves the value out but leaves the key in the map, so a value can be taken once. A missing
    // key gives null.
    auto* value = map.if_contains(key);
    return value ? std::move(*value) : boost::json::value();
}

RecordMap failureMap(int statusCode)
{
    return ApiResult::failure(statusCode).toMap();
}

} // namespace

QCoro::Task<ApiResult> CrudApi::getData(QString dataKey, RecordMap query, QString token, session::Work work)
{
    const auto failed = [](const QString& error) {
        api::console(QString::fromUtf8("Error : ") + error);
        api::log(QString::fromUtf8("🚨 getData error: ") + error);
        return ApiResult::failure(ApiResult::failed);
    };
    try {
        // The test is whether the key exists, not whether its entry is usable: a malformed entry
        // is answered with 400 below and starts no fetch here.
        if (co_await useCache(dataKey)) {
            // Whatever the entry holds, a page or not, the next sync refetches it.
            keepRegistered(dataKey, work);
            auto entry = co_await HiveService::readData(dataKey);
            if (auto* rows = entry ? ModuleEntry::rows(*entry) : nullptr)
                co_return ApiResult{ApiResult::ok, std::move(*rows)};
            api::log(QString::fromUtf8("⚠️ Unexpected cache format: ") + json::textOf(entry.value_or(nullptr)));
            co_return ApiResult::failure(ApiResult::failed);
        }

        // Registered before the sync, so the key is already in the registry if the sync or the
        // fetch fails, and a later sync can still bring the page.
        co_await registerKey(dataKey, work);
        boost::json::array page{moduleMap(dataKey)}; // not inside the co_await: GCC 12 mishandles it
        // A sync error ends the read with 400. The list fetch further down is reached only when
        // the sync reported no error and still left no page.
        if (const auto error = co_await SyncCache::loadModulesData(std::move(page), work))
            co_return failed(*error);
        auto entry = co_await HiveService::readData(dataKey);
        if (auto* rows = entry ? ModuleEntry::rows(*entry) : nullptr)
            co_return ApiResult{ApiResult::ok, std::move(*rows)};

        if (work.ended())
            co_return ApiResult::failure(ApiResult::otherStatus); // signed out meanwhile: no list fetch
        // The key is copied while the query and the token are moved, because the key is needed
        // again to read the page back.
        boost::json::value fetched = co_await index(std::move(query), dataKey, std::move(token), work);
        // Read back: a sync that stored the page meanwhile is newer than this fetch, and every reader
        // of the page then shows one answer.
        entry = co_await HiveService::readData(dataKey);
        if (auto* rows = entry ? ModuleEntry::rows(*entry) : nullptr)
            co_return ApiResult{ApiResult::ok, std::move(*rows)};
        // The file refused the page: the rows as fetched. (A failure's "data" is a list, not a page.)
        if (auto* rows = ModuleEntry::rows(fetched))
            co_return ApiResult{ApiResult::ok, std::move(*rows)};
        api::log(QString::fromUtf8("⚠️ Unexpected cache format:  ") + json::textOf(entry.value_or(nullptr)));
        co_return ApiResult::failure(ApiResult::otherStatus);
    } catch (const std::exception& e) {
        co_return failed(QString::fromUtf8(e.what()));
    }
}

QCoro::Task<bool> CrudApi::useCache(QString dataKey)
{
    co_return co_await HiveService::isKeyFound(dataKey);
}

void CrudApi::keepRegistered(const QString& dataKey, session::Work work)
{
    // Looked up without suspending, so a key that is already registered costs no write.
    if (const auto registry = HiveService::shared(listModules); registry && registry->is_array()) {
        const auto& modules = registry->get_array();
        if (std::any_of(modules.begin(), modules.end(),
                        [&dataKey](const boost::json::value& module) { return dataKeyOf(module) == dataKey; }))
            return;
    }
    // Detached, so the reader gets its rows without waiting for the registry to be written.
    detach(registerKey(dataKey, work));
}

QCoro::Task<RecordMap> CrudApi::index(RecordMap query, QString dataKey, QString token, session::Work work)
{
    const net::HttpResponse response = co_await net::send(api::post(QString::fromUtf8("fetchData"), token, query, cacheTimeout));
    switch (response.outcome) {
    case net::HttpResponse::Outcome::Timeout:
        api::console(QString::fromUtf8("Timeout: Server took too long to respond"));
        co_return failureMap(ApiResult::failed);
    case net::HttpResponse::Outcome::NoConnection:
        api::console(QString::fromUtf8("No internet connection"));
        co_return failureMap(ApiResult::failed);
    case net::HttpResponse::Outcome::OtherError:
        api::log(QString::fromUtf8("🚨 Error Fetching: ") + response.errorText);
        co_return failureMap(ApiResult::failed);
    case net::HttpResponse::Outcome::Status:
        break;
    }
    if (response.status != 200) {
        api::log(QString::fromUtf8("❗ API Error: ") + QString::fromUtf8(response.body));
        co_return failureMap(ApiResult::otherStatus);
    }
    auto reply = response.json();
    if (!reply || !reply->is_object()) {
        api::log(QString::fromUtf8("🚨 Error Fetching: The reply is not a JSON object"));
        co_return failureMap(ApiResult::failed);
    }

    // Done before the copy below, so neither the answer nor the stored entry holds the passwords.
    ModuleEntry::dropPasswords(*reply);
    // A copy, because the reply itself is moved into the cache next. "statusCode" is then added to
    // the copy alone and the cached entry stays without it.
    RecordMap result = reply->get_object();
    co_await HiveService::writeData(dataKey, std::move(*reply), work);
    co_await registerKey(dataKey, work);
    result["statusCode"] = ApiResult::ok;
    co_return result;
}

QCoro::Task<> CrudApi::loadModulesData(boost::json::array modules, session::Work work)
{
    auto changed = co_await getChangedModules(std::move(modules));
    auto records = co_await getDataModules(std::move(changed));

    // Read after both requests, so keys registered while they were running are kept. Nothing
    // suspends between here and the registry write; a co_await added in the loop could let another
    // registration slip in and be overwritten.
    auto stored = co_await HiveService::readData(listModules);
    boost::json::array registry;
    if (stored && stored->is_array())
        registry = std::move(stored->get_array());
    bool registered = false;
    for (auto& record : records) {
        const QString key = dataKeyOf(record);
        if (key.isEmpty())
            continue; // a failure record
        // A key that is not empty proves the record is an object, since dataKeyOf answers an empty
        // text for anything else.
        auto& map = record.get_object();
        // Neither write is waited for: both are visible to reads at once.
        HiveService::writeData(key, ModuleEntry::make(take(map, "data"), take(map, "lastUpdated")), work);
        // The key is usually listed already; the later copy is dropped before writing, so the
        // entry keeps its earlier place.
        registry.emplace_back(moduleMap(key));
        registered = true;
    }
    // With only failure records the registry is not rewritten.
    if (registered)
        HiveService::writeData(listModules, withoutDuplicates(std::move(registry)), work);
}

QCoro::Task<boost::json::array> CrudApi::getChangedModules(boost::json::array modules)
{
    RecordMap body{{"listModules", std::move(modules)}};
    api::ListCallTexts texts{QString::fromUtf8("❌ Error: Expected a list response but got "), QString::fromUtf8("❌ Error response body: "),
                             QString::fromUtf8("getChangedModules : Timeout: Server took too long to respond"),
                             QString::fromUtf8("getChangedModules : No internet connection"),
                             QString::fromUtf8("💥 Exception caught in getChangedModules: ")};
    auto reply = co_await api::postForList(QString::fromUtf8("isModulesUpdated"), std::move(body), cacheTimeout, std::move(texts));
    if (reply.list)
        co_return std::move(*reply.list);
    // The failure is shaped like a module map, but its empty "dataKey" names no page. The status
    // is 300 when the server answered another status and 400 otherwise.
    co_return boost::json::array{RecordMap{{"statusCode", reply.failureStatus}, {"dataKey", ""}}};
}

QCoro::Task<boost::json::array> CrudApi::getDataModules(boost::json::array modules)
{
    RecordMap body{{"listUpdatedModules", std::move(modules)}};
    api::ListCallTexts texts{QString::fromUtf8("❌ Expected a list but got: "), QString::fromUtf8("❗ Server Error: "),
                             QString::fromUtf8("getDataModules : Timeout: Server took too long to respond"),
                             QString::fromUtf8("getDataModules : No internet connection"),
                             QString::fromUtf8("🚨 Exception in getDataModules: ")};
    auto reply = co_await api::postForList(QString::fromUtf8("getModulesData"), std::move(body), cacheTimeout, std::move(texts));
    if (reply.list)
        co_return std::move(*reply.list);
    // loadModulesData skips this record because of its empty "dataKey", so a failed request leaves
    // the cached pages as they were.
    co_return boost::json::array{
        RecordMap{{"statusCode", reply.failureStatus}, {"dataKey", ""}, {"data", boost::json::array()}, {"eTag", ""}}};
}
