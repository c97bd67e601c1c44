#pragma once
// A key-value table in one SQLite file (WAL), used by both stores on the disk thread only. Values are
// kept as the serialised JSON of the store's value, so every kind and key order comes back as written.

#include <QByteArray>
#include <QString>

#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class KvFile {
public:
    struct Opened {
        bool ok = false;
        QString error;      // why the file could not be used (also set when it was moved aside)
        QString movedAside; // where an unreadable file was moved; empty when none was
        std::vector<std::pair<QString, std::string>> rows;
        std::vector<std::pair<QString, QString>> meta; // the store's own bookkeeping, beside the rows
    };

    KvFile() = default;
    KvFile(const KvFile&) = delete;
    KvFile& operator=(const KvFile&) = delete;
    ~KvFile();

    // Opens the file (creating it and its folder) and reads every row. A damaged file (corrupt, or not
    // a database) is moved aside to "<path>.unreadable-<suffix>" and a new, empty one is started; any
    // other failure is tried again briefly and then reported, and the file is left as it is.
    Opened open(const QString& path, const QString& suffix);
    bool isOpen() const { return db_ != nullptr; }
    void close();

    // Each returns an empty text on success, the error otherwise.
    QString put(const QString& key, const QByteArray& value);
    // Puts every pair in one transaction: all are stored, or (on an error) none is.
    QString putAll(const std::vector<std::pair<QString, QByteArray>>& pairs);
    QString remove(const QString& key);
    QString clear(); // the rows only: the bookkeeping stays
    // Sets one bookkeeping value (kept apart from the rows).
    QString setMeta(const QString& key, const QString& value);

    // By default the log of written pages is copied into the file by the write that fills it. A store
    // whose writes are large and awaited calls this before open() and queues checkpointIfDue() as a
    // job of its own after its writes, so a write is done once it is in the log, not after the copy.
    void deferCheckpoints() { deferCheckpoints_ = true; }
    // Copies the log into the file when it holds many pages: once `idle` (no other job waits), or
    // when it holds very many. Otherwise nothing.
    void checkpointIfDue(bool idle);

private:
    QString tryOpen(const QString& path, Opened& opened);
    void moveEntriesToRowidTable(); // a file of an earlier layout gets the current one
    QString lastError();            // also keeps the error code
    bool isDamaged() const;         // whether the last error says the file itself is damaged
    QString run(sqlite3_stmt* statement);

    static int walCommitted(void* self, sqlite3*, const char*, int pages);

    sqlite3* db_ = nullptr;
    int lastCode_ = 0;
    bool deferCheckpoints_ = false;
    int walPages_ = 0;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* clear_ = nullptr;
    sqlite3_stmt* setMeta_ = nullptr;
};
