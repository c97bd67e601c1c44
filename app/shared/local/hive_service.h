#pragma once
// The local document store: the box "myBox" in the documents folder, JSON-like values under text keys.
// Values are kept in memory (a value written is read back at once, with its kinds and key order) and
// written through to an SQLite file. Every failure is logged and answered with none, false or nothing.
// The credentials inside "authUser" ("token" and "chat_client"."token") never reach the file.

#include "core/cache_events.h"
#include "core/session_work.h"

#include <boost/json/value.hpp>

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class HiveService {
public:
    // Opens the box and logs that it was opened. False when the box cannot be opened (start-up stops);
    // a corrupt file is moved aside and the box starts empty. `after`, when given, is asked on the disk
    // thread just before the file is opened, behind every job queued earlier: when it says no, the box
    // is left untouched and the answer is false (start-up opens the box only behind an opened
    // preferences store).
    static QCoro::Task<bool> initHive(bool (*after)() = nullptr);

    // The stored value (a copy), or none when the key is absent or the box is not open.
    static QCoro::Task<std::optional<boost::json::value>> readData(QString key);
    // Every write takes the work it belongs to, taken when that work started (session::Work::now()
    // before its first request; session::Work::device() for what outlives a sign-out): a write of work
    // whose session has ended stores nothing (a sync, a read or a reply still running at sign-out).

    // Stores the value; visible to every later read at once. Never fails to the caller. The value is
    // written to the file on the disk thread (the interface thread does not serialise it).
    static QCoro::Task<> writeData(QString key, boost::json::value value, session::Work work);

    // One value of writeAll, with what changed in its rows when it is a cached list page.
    struct Write {
        QString key;
        boost::json::value value;
        std::optional<RowChanges> rows; // none: unknown (listeners read the page again)
        // The value serialised (json::toBytes), when the writer made it off the interface thread already;
        // empty: serialised on the disk thread.
        QByteArray text;
    };
    // Stores every value, visible to reads at once, and writes them to the file in one transaction on
    // the disk thread. True once they are in the file; false when the file refused them (memory then
    // holds the previous values again, unless a later write replaced them), the box is not open or the
    // work's session has ended.
    static QCoro::Task<bool> writeAll(std::vector<Write> writes, session::Work work);
    // True when the key is present; false when absent or the box is not open.
    static QCoro::Task<bool> isKeyFound(QString key);
    // Removes one key.
    static QCoro::Task<> deleteData(QString key, session::Work work);
    // Removes every key and logs that the box was cleared (nothing when the work's session has ended).
    static QCoro::Task<> deleteAllData(session::Work work);

    static bool isOpen();
    // The stored value without a copy and without logging; nullptr when absent or the box is not open.
    // Valid until the key is next written. For readers that must not log (the logger reading its own
    // settings).
    static const boost::json::value* peek(const QString& key);
    // The stored value, shared and never changed in place (a write replaces it): no copy. nullptr when
    // absent or the box is not open.
    static std::shared_ptr<const boost::json::value> shared(const QString& key);

    // Waits for pending writes, closes the file and forgets the values (tests simulate a restart).
    static void close();
};
