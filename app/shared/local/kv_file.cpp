#include "shared/local/kv_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

KvFile::~KvFile()
{
    close();
}

void KvFile::close()
{
    for (sqlite3_stmt* statement : {put_, remove_, clear_, setMeta_})
        sqlite3_finalize(statement);
    put_ = remove_ = clear_ = setMeta_ = nullptr;
    if (db_)
        sqlite3_close(db_);
    db_ = nullptr;
}

bool KvFile::isDamaged() const
{
    const int code = lastCode_ & 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

QString KvFile::lastError()
{
    lastCode_ = db_ ? sqlite3_extended_errcode(db_) : SQLITE_NOMEM;
    return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
}

KvFile::Opened KvFile::open(const QString& path, const QString& suffix)
{
    close();
    Opened opened;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        opened.error = QStringLiteral("cannot create the folder of %1").arg(path);
        return opened;
    }
    // A busy, locked or momentarily failing file is tried again a few times before it is reported.
    for (int attempt = 0;; ++attempt) {
        opened.rows.clear();
        opened.meta.clear();
        opened.error = tryOpen(path, opened);
        if (opened.error.isEmpty()) {
            opened.ok = true;
            return opened;
        }
        close();
        if (isDamaged() || attempt == 2)
            break;
        QThread::msleep(100);
    }
    // Only a damaged file (corrupt, or not a database at all) is moved aside. A busy, locked, read-only
    // or unreadable file, a full disk or a missing permission is left alone and reported: moving it
    // aside would drop the user's session and cache for a passing fault.
    if (!isDamaged() || !QFileInfo::exists(path))
        return opened;

    // The file is damaged: keep it for inspection and start a new one.
    opened.rows.clear();
    opened.meta.clear();
    const QString aside = path + QStringLiteral(".unreadable-") + suffix;
    QFile::remove(aside);
    if (!QFile::rename(path, aside)) {
        opened.error += QStringLiteral("; cannot move %1 aside").arg(path);
        return opened;
    }
    for (const char* extra : {"-wal", "-shm"}) {
        const QString companion = path + QLatin1String(extra);
        if (QFileInfo::exists(companion)) {
            QFile::remove(aside + QLatin1String(extra));
            QFile::rename(companion, aside + QLatin1String(extra));
        }
    }
    opened.movedAside = aside;
    const QString retry = tryOpen(path, opened);
    if (!retry.isEmpty()) {
        close();
        opened.error += QStringLiteral("; a new file failed too: ") + retry;
        return opened;
    }
    opened.ok = true;
    return opened;
}

QString KvFile::tryOpen(const QString& path, Opened& opened)
{
    const QByteArray file = QFile::encodeName(path);
    const bool made = !QFileInfo::exists(path);
    if (sqlite3_open_v2(file.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        const QString error = lastError();
        close();
        return error;
    }
    // Its statements are prepared once: SQLite's pool for small allocations (some 120 KiB a connection)
    // would buy nothing here.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_LOOKASIDE, nullptr, 0, 0);
    sqlite3_busy_timeout(db_, 2000);
    // WAL with NORMAL sync: a commit survives a crash of the process and costs no fsync of its own. A
    // file made just now holds nothing to lose, so it is laid out without waiting for the disk: one cut
    // short leaves a file found damaged at the next start, which is then made again, empty as it was.
    const char* layout = "PRAGMA journal_mode=WAL;"
                         "BEGIN;"
                         "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
                         "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)"
                         " WITHOUT ROWID;"
                         "COMMIT;";
    if ((made && sqlite3_exec(db_, "PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr) != SQLITE_OK) ||
        sqlite3_exec(db_, layout, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, "PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return lastError();
    // Left in the earlier layout when it cannot be moved now (a full disk): that one still works.
    moveEntriesToRowidTable();
    if (deferCheckpoints_) {
        // Replaces the automatic checkpoint: the log's size is kept for checkpointIfDue().
        walPages_ = 0;
        sqlite3_wal_hook(db_, &KvFile::walCommitted, this);
    }

    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, value FROM entries", -1, &select, nullptr) != SQLITE_OK)
        return lastError();
    int step;
    while ((step = sqlite3_step(select)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_blob(select, 1));
        const int keyBytes = sqlite3_column_bytes(select, 0);
        const int valueBytes = sqlite3_column_bytes(select, 1);
        opened.rows.emplace_back(QString::fromUtf8(key, keyBytes), std::string(value ? value : "", std::size_t(valueBytes)));
    }
    sqlite3_finalize(select);
    if (step != SQLITE_DONE)
        return lastError();
    if (sqlite3_prepare_v2(db_, "SELECT key, value FROM meta", -1, &select, nullptr) != SQLITE_OK)
        return lastError();
    while ((step = sqlite3_step(select)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
        opened.meta.emplace_back(QString::fromUtf8(key, sqlite3_column_bytes(select, 0)),
                                 QString::fromUtf8(value, sqlite3_column_bytes(select, 1)));
    }
    sqlite3_finalize(select);
    if (step != SQLITE_DONE)
        return lastError();

    const auto prepare = [this](const char* sql, sqlite3_stmt** statement) {
        return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) == SQLITE_OK;
    };
    if (!prepare("INSERT INTO entries (key, value) VALUES (?1, ?2)"
                 " ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                 &put_) ||
        !prepare("DELETE FROM entries WHERE key = ?1", &remove_) || !prepare("DELETE FROM entries", &clear_) ||
        !prepare("INSERT INTO meta (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value", &setMeta_))
        return lastError();
    return {};
}

void KvFile::moveEntriesToRowidTable()
{
    // Files written before kept the rows in a table without row ids: there every row is a key of the
    // table's b-tree, and finding the place of a key reads the whole value of each row it is compared
    // with, so writing a large page cost a read of the large pages around it. Rows are now found by
    // their key in an index of the keys alone.
    sqlite3_stmt* schema = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'entries'", -1, &schema, nullptr) !=
        SQLITE_OK)
        return;
    QByteArray sql;
    const int step = sqlite3_step(schema);
    if (step == SQLITE_ROW)
        sql = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(schema, 0)), sqlite3_column_bytes(schema, 0));
    sqlite3_finalize(schema);
    if (!sql.toUpper().contains("WITHOUT ROWID"))
        return;
    const char* move = "BEGIN IMMEDIATE;"
                       "CREATE TABLE entries_by_rowid (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
                       "INSERT INTO entries_by_rowid (key, value) SELECT key, value FROM entries;"
                       "DROP TABLE entries;"
                       "ALTER TABLE entries_by_rowid RENAME TO entries;"
                       "COMMIT;";
    if (sqlite3_exec(db_, move, nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

int KvFile::walCommitted(void* self, sqlite3*, const char*, int pages)
{
    static_cast<KvFile*>(self)->walPages_ = pages;
    return SQLITE_OK;
}

void KvFile::checkpointIfDue(bool idle)
{
    // As many pages as SQLite's automatic checkpoint waits for; while other writes wait, the log may
    // grow to ten times that before they wait for the copy.
    constexpr int duePages = 1000;
    if (!db_ || walPages_ < (idle ? duePages : 10 * duePages))
        return;
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK)
        walPages_ = 0;
}

QString KvFile::run(sqlite3_stmt* statement)
{
    const int step = sqlite3_step(statement);
    QString error = step == SQLITE_DONE ? QString() : lastError();
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return error;
}

QString KvFile::put(const QString& key, const QByteArray& value)
{
    if (!db_)
        return QStringLiteral("the file is not open");
    const QByteArray keyBytes = key.toUtf8();
    sqlite3_bind_text(put_, 1, keyBytes.constData(), int(keyBytes.size()), SQLITE_STATIC);
    sqlite3_bind_text(put_, 2, value.constData(), int(value.size()), SQLITE_STATIC);
    return run(put_);
}

QString KvFile::putAll(const std::vector<std::pair<QString, QByteArray>>& pairs)
{
    if (!db_)
        return QStringLiteral("the file is not open");
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return lastError();
    for (const auto& [key, value] : pairs) {
        if (QString error = put(key, value); !error.isEmpty()) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return error;
        }
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        QString error = lastError();
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return error;
    }
    return {};
}

QString KvFile::remove(const QString& key)
{
    if (!db_)
        return QStringLiteral("the file is not open");
    const QByteArray keyBytes = key.toUtf8();
    sqlite3_bind_text(remove_, 1, keyBytes.constData(), int(keyBytes.size()), SQLITE_STATIC);
    return run(remove_);
}

QString KvFile::clear()
{
    if (!db_)
        return QStringLiteral("the file is not open");
    return run(clear_);
}

QString KvFile::setMeta(const QString& key, const QString& value)
{
    if (!db_)
        return QStringLiteral("the file is not open");
    const QByteArray keyBytes = key.toUtf8();
    const QByteArray valueBytes = value.toUtf8();
    sqlite3_bind_text(setMeta_, 1, keyBytes.constData(), int(keyBytes.size()), SQLITE_STATIC);
    sqlite3_bind_text(setMeta_, 2, valueBytes.constData(), int(valueBytes.size()), SQLITE_STATIC);
    return run(setMeta_);
}
