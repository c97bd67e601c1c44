#pragma once
// A signed-in test world for the module cache tests, and helpers to read and shape the cache.

#include "Api/crud_api.h"
#include "Api/sync_cache.h"
#include "core/clock.h"
#include "core/http.h"
#include "scratch_stores.h"

namespace cachetest {

using namespace std::chrono_literals;

// The cache time-outs long enough that no test meets them unless it shortens them, and no
// synchronisation done yet (the sign-in's cursor cleared).
struct CacheSession : testsupport::SignedInSession {
    // `asking`: Hammers where sync runs follow each other at once, each standing in for a tick of the
    // minute timer (such tests count each run's requests themselves).
    void open(const QString& link = {}, testsupport::Asking asking = testsupport::Asking::AsAPerson)
    {
        SignedInSession::open(link, asking);
        QCoro::waitFor(HiveService::writeData(QStringLiteral("last_sync_time"), nullptr, session::Work::now()));
        CrudApi::cacheTimeout = 60s;
        SyncCache::checkTimeout = 60s;
        SyncCache::refetchTimeout = 20s;
    }

    void close()
    {
        Clock::setNow(std::nullopt);
        SignedInSession::close();
    }
};

inline std::optional<boost::json::value> read(const QString& key)
{
    return QCoro::waitFor(HiveService::readData(key));
}

inline void write(const QString& key, boost::json::value value)
{
    QCoro::waitFor(HiveService::writeData(key, std::move(value), session::Work::now()));
}

inline boost::json::value parse(std::string_view text)
{
    auto value = json::parse(text);
    if (!value)
        qFatal("not JSON: %s", text.data());
    return *value;
}

// The rows of a cached page, or null when the key holds no page.
inline boost::json::value cachedRows(const QString& key)
{
    const auto entry = read(key);
    const auto* rows = entry ? ModuleEntry::rows(*entry) : nullptr;
    return rows ? boost::json::value(*rows) : boost::json::value();
}

inline QStringList idsOf(const boost::json::value& rows)
{
    QStringList ids;
    if (rows.is_array())
        for (const auto& row : rows.get_array())
            ids << json::textOf(row.at("id"));
    return ids;
}

inline QStringList registryKeys()
{
    QStringList keys;
    if (const auto registry = read(listModules); registry && registry->is_array())
        for (const auto& module : registry->get_array())
            keys << dataKeyOf(module);
    return keys;
}

inline boost::json::array modules(const QStringList& keys)
{
    boost::json::array list;
    for (const QString& key : keys)
        list.emplace_back(moduleMap(key));
    return list;
}

// Today's log text.
inline QString logText()
{
    return CacheSession::logText();
}

// The body of the only request to the path.
inline boost::json::value onlyBody(const devserver::Server& server, const QString& path)
{
    const auto requests = server.requestsTo(path);
    if (requests.size() != 1)
        qWarning("%lld requests to %s", qlonglong(requests.size()), qPrintable(path));
    return requests.isEmpty() ? boost::json::value() : requests.last().json().value_or(nullptr);
}

// POSTs a JSON body to the devserver's API with the session's token.
inline net::HttpResponse post(const CacheSession& session, const QString& endpoint, const boost::json::value& body,
                              const QString& token = {})
{
    net::HttpRequest request("POST", net::endpoint(session.server->apiUrl(), endpoint));
    request.bearer(token.isEmpty() ? session.token : token).jsonBody(body);
    return QCoro::waitFor(net::send(request));
}

// The server's time as its change log writes it.
inline boost::json::value serverNow(devserver::Server& server)
{
    return boost::json::value(devserver::Store::timeText(server.store().stamp()).toStdString());
}

} // namespace cachetest
