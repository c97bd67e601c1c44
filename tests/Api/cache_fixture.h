#pragma once
// A signed-in session for the module cache tests: both stores open in a scratch folder, "link" and
// "token" pointing at a devserver on 127.0.0.1.

#include "Api/crud_api.h"
#include "Api/sync_cache.h"
#include "core/clock.h"
#include "core/http.h"
#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/known_folders.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <memory>

namespace cachetest {

using namespace std::chrono_literals;

struct Session {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<devserver::Server> server;
    QString token;

    // Opens the stores and signs in against a fresh devserver; `link` replaces the server's address.
    void open(const QString& link = {})
    {
        dir = std::make_unique<QTemporaryDir>();
        folders::setDocuments(dir->path() + "/documents");
        folders::setAppData(dir->path() + "/appdata");
        QDir().mkpath(dir->path() + "/documents");
        QDir().mkpath(dir->path() + "/appdata");
        QVERIFY(QCoro::waitFor(CacheHelper::init()));
        QVERIFY(QCoro::waitFor(HiveService::initHive()));
        server = testsupport::startDevServer();
        const auto* admin = server->store().user("admin");
        QVERIFY(admin);
        token = QString::fromUtf8(admin->at("data").at("token").as_string().c_str());
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("link", link.isEmpty() ? server->baseUrl() : link)));
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("token", token)));
        CrudApi::cacheTimeout = 60s;
        SyncCache::checkTimeout = 60s;
        SyncCache::refetchTimeout = 20s;
    }

    void close()
    {
        Clock::setNow(std::nullopt);
        HiveService::close();
        CacheHelper::close();
        AppLogger::reset();
        server.reset();
        dir.reset();
    }
};

inline std::optional<boost::json::value> read(const QString& key)
{
    return QCoro::waitFor(HiveService::readData(key));
}

inline void write(const QString& key, boost::json::value value)
{
    QCoro::waitFor(HiveService::writeData(key, std::move(value)));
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
    return QCoro::waitFor(AppLogger::readLogs()).text;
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
inline net::HttpResponse post(const Session& session, const QString& endpoint, const boost::json::value& body,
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
