#pragma once
// A signed-in session for the write, lookup, filter and fax tests: both stores and the logger in a
// scratch folder, "link" and "token" pointing at a devserver on 127.0.0.1.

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

namespace writetest {

struct Session {
    std::unique_ptr<QTemporaryDir> scratch; // fresh for every test
    std::unique_ptr<devserver::Server> server;
    QString token;

    void open()
    {
        scratch = std::make_unique<QTemporaryDir>();
        const QString dir = scratch->path();
        folders::setDocuments(dir + "/documents");
        folders::setAppData(dir + "/appdata");
        QDir().mkpath(dir + "/documents");
        QDir().mkpath(dir + "/appdata");
        QVERIFY(QCoro::waitFor(CacheHelper::init()));
        QVERIFY(QCoro::waitFor(HiveService::initHive()));
        server = testsupport::startDevServer();
        const auto* admin = server->store().user("admin");
        QVERIFY(admin);
        token = QString::fromUtf8(admin->at("data").at("token").as_string().c_str());
        setLink(server->baseUrl());
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("token", token)));
    }

    void close()
    {
        HiveService::close();
        CacheHelper::close();
        AppLogger::reset();
        server.reset();
        scratch.reset();
    }

    QString filePath(const QString& name) const { return scratch->filePath(name); }

    void setLink(const QString& link) { QVERIFY(QCoro::waitFor(CacheHelper::saveData("link", link))); }

    // Today's log text.
    static QString logText() { return QCoro::waitFor(AppLogger::readLogs()).text; }
};

inline std::optional<boost::json::value> boxValue(const QString& key)
{
    return QCoro::waitFor(HiveService::readData(key));
}

inline boost::json::value parse(std::string_view text)
{
    auto value = json::parse(text);
    if (!value)
        qFatal("not JSON: %.*s", int(text.size()), text.data());
    return *value;
}

inline devserver::Override answer(int status, QByteArray body, QByteArray contentType = "application/json")
{
    return {.status = status, .body = std::move(body), .contentType = std::move(contentType)};
}

} // namespace writetest
