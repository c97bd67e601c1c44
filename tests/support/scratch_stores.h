#pragma once
// For suites that link app_core: both stores and the logger in a scratch folder for one test, and a
// session whose "link" and "token" point at a devserver where the seeded administrator is signed in.

#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/known_folders.h"
#include "test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <memory>

namespace testsupport {

// Opens both stores in the known folders; false when either fails.
inline bool openStores()
{
    return QCoro::waitFor(CacheHelper::init()) && QCoro::waitFor(HiveService::initHive());
}

// Closes both stores and resets the logger, as in a process that has not started yet; the files stay.
inline void closeStores()
{
    CacheHelper::close();
    HiveService::close();
    AppLogger::reset();
}

} // namespace testsupport

// Opens both stores in a scratch folder for one test and closes them afterwards.
class ScratchStores {
public:
    ScratchStores()
    {
        folders::setAppData(dir_.filePath(QStringLiteral("data")));
        folders::setDocuments(dir_.filePath(QStringLiteral("documents")));
        opened_ = testsupport::openStores();
    }
    ~ScratchStores()
    {
        testsupport::closeStores();
        folders::setAppData({});
        folders::setDocuments({});
    }
    bool opened() const { return opened_; }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool opened_ = false;
};

namespace testsupport {

// Scratch stores, and a devserver on 127.0.0.1 whose seeded administrator is signed in.
struct SignedInSession {
    std::unique_ptr<ScratchStores> stores; // fresh for every test
    std::unique_ptr<devserver::Server> server;
    QString token;

    // `link` replaces the server's address.
    void open(const QString& link = {})
    {
        stores = std::make_unique<ScratchStores>();
        QVERIFY(stores->opened());
        server = startDevServer();
        const auto* admin = server->store().user("admin");
        QVERIFY(admin);
        token = QString::fromUtf8(admin->at("data").at("token").as_string().c_str());
        setLink(link.isEmpty() ? server->baseUrl() : link);
        QVERIFY(QCoro::waitFor(CacheHelper::saveData("token", token)));
    }

    void close()
    {
        stores.reset();
        server.reset();
    }

    // A file in the scratch folder.
    QString filePath(const QString& name) const { return QDir(stores->path()).filePath(name); }

    void setLink(const QString& link) { QVERIFY(QCoro::waitFor(CacheHelper::saveData("link", link))); }

    // Today's log text.
    static QString logText() { return QCoro::waitFor(AppLogger::readLogs()).text; }
};

} // namespace testsupport
