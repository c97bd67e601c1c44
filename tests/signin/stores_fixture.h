/*
 * Both folders are redirected before either store opens, because the stores are meant to live
 * inside the temporary directory. The redirection is global to the process, so hold one instance
 * at a time and check opened() before using a store.
 */
#pragma once
// Opens both stores in a scratch folder for one test and closes them afterwards.

#include "shared/local/app_logger.h"
#include "shared/local/cache_helper.h"
#include "shared/local/hive_service.h"
#include "shared/local/known_folders.h"

#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

class ScratchStores {
public:
    ScratchStores()
    {
        folders::setAppData(dir_.filePath(QStringLiteral("data")));
        folders::setDocuments(dir_.filePath(QStringLiteral("documents")));
        opened_ = QCoro::waitFor(CacheHelper::init()) && QCoro::waitFor(HiveService::initHive());
    }
    ~ScratchStores()
    {
        // The log and both stores are closed here, before the member dir_ is destroyed and deletes
        // its folder.
        AppLogger::reset();
        CacheHelper::close();
        HiveService::close();
        folders::setAppData({});
        folders::setDocuments({});
    }
    bool opened() const { return opened_; }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool opened_ = false;
};
