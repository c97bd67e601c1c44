#pragma once
// Scratch folders for the stores and the logger, and a simulated restart of the process.

#include "core/clock.h"
#include "shared/local/disk_queue.h"

#include "scratch_stores.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <memory>

class StoreFixture {
public:
    StoreFixture()
    {
        root_ = std::make_unique<QTemporaryDir>();
        folders::setDocuments(documents());
        folders::setAppData(appData());
    }
    ~StoreFixture()
    {
        restart();
        Clock::setNow(std::nullopt);
        folders::setDocuments({});
        folders::setAppData({});
    }

    QString root() const { return root_->path(); }
    QString documents() const { return root() + QStringLiteral("/Documents"); }
    QString appData() const { return root() + QStringLiteral("/data"); }
    QString logs() const { return documents() + QStringLiteral("/logs"); }

    // Everything back to the state of a process that has not started yet; the files stay.
    static void restart() { testsupport::closeStores(); }

    static bool openStores() { return testsupport::openStores(); }

    // Lets every store operation and log line that was started run to its end.
    static void settle()
    {
        for (int round = 0; round < 50; ++round) {
            diskqueue::drain();
            QCoreApplication::processEvents();
        }
    }

    // Every line written to any log file so far.
    QString logText() const
    {
        settle();
        QString text;
        QDir dir(logs());
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

    // The files under the scratch root whose bytes contain needle.
    QStringList filesContaining(const QByteArray& needle) const
    {
        settle();
        QStringList found;
        QDirIterator it(root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
                found << file.fileName();
        }
        return found;
    }

private:
    std::unique_ptr<QTemporaryDir> root_;
};
