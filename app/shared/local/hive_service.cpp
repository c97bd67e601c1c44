#include "shared/local/hive_service.h"

#include "core/cache_events.h"

#include "core/clock.h"
#include "core/json.h"
#include "core/logging.h"
#include "shared/local/app_logger.h"
#include "shared/local/disk_queue.h"
#include "shared/local/known_folders.h"
#include "shared/local/kv_file.h"
#include "shared/local/secret_vault.h"

#include <QDebug>
#include <QHash>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace {

const QString boxName = QStringLiteral("myBox");
const QString notOpen = QStringLiteral("the box \"myBox\" is not open");

// The user record's credentials: kept in the credential store, never in the box file.
constexpr std::string_view authUserKey = "authUser";
constexpr std::string_view tokenField = "token";
constexpr std::string_view chatClientField = "chat_client";
constexpr std::string_view chatTokenName = "chat_client.token";

// Touched only by jobs on the disk thread.
KvFile& boxFile()
{
    static KvFile kv;
    static const bool deferred = (kv.deferCheckpoints(), true);
    (void)deferred;
    return kv;
}

// Queued right after a write: the write is answered once it is in the file's log, and the log is
// copied into the file (when it has grown) by a job of its own, once no other job waits (the one
// queued after the last write of a burst does it).
void checkpointAfter()
{
    diskqueue::pool()->start([] { boxFile().checkpointIfDue(diskqueue::waiting().load() == 0); });
}

using Shared = std::shared_ptr<const boost::json::value>;

struct Box {
    bool open = false;
    // Each value is shared with the disk thread, which serialises it: never changed in place.
    QHash<QString, Shared> values;
    QHash<QString, quint64> writes; // writes issued per key, to tell whether a later one replaced a value
    SecretVault vault{QStringLiteral("myBox"), &boxFile};
};

Box& box()
{
    static Box state;
    return state;
}

// Splits the credentials off a user record: the record as the file keeps it (credentials replaced by
// null, so the key order stays) and the credentials by name.
std::pair<boost::json::value, boost::json::object> splitCredentials(const boost::json::value& record)
{
    boost::json::value onDisk = record;
    boost::json::object secrets;
    if (boost::json::object* user = onDisk.if_object()) {
        if (boost::json::value* token = user->if_contains(tokenField); token && !token->is_null()) {
            secrets[tokenField] = std::move(*token);
            *token = nullptr;
        }
        if (boost::json::value* chat = user->if_contains(chatClientField); chat && chat->is_object()) {
            if (boost::json::value* token = chat->as_object().if_contains(tokenField); token && !token->is_null()) {
                secrets[chatTokenName] = std::move(*token);
                *token = nullptr;
            }
        }
    }
    return {std::move(onDisk), std::move(secrets)};
}

void restoreCredentials(boost::json::value& record, const boost::json::object& secrets)
{
    boost::json::object* user = record.if_object();
    if (!user)
        return;
    if (const boost::json::value* token = secrets.if_contains(tokenField); token && user->contains(tokenField))
        (*user)[tokenField] = *token;
    if (const boost::json::value* token = secrets.if_contains(chatTokenName)) {
        if (boost::json::value* chat = user->if_contains(chatClientField);
            chat && chat->is_object() && chat->as_object().contains(tokenField))
            chat->as_object()[tokenField] = *token;
    }
}

// Logs a failure to read, write or clear (the key, when there is one): the log line first (waited
// for), then the console line.
QCoro::Task<> reportFailure(const char* action, QString error, QString key = QString())
{
    const QString what = QStringLiteral("Error %1 data").arg(QLatin1String(action));
    QString line = what;
    if (!key.isEmpty())
        line += QStringLiteral(" for key ") + AppLogger::quoted(key);
    line += QStringLiteral(": ") + error;
    co_await AppLogger::log(std::move(line));
    qCDebug(lcStores).noquote() << what + QLatin1Char(':') << error;
}

} // namespace

QCoro::Task<bool> HiveService::initHive(bool (*after)())
{
    Box& b = box();
    if (b.open)
        co_return true;
    const QString documents = folders::documents();
    if (documents.isEmpty()) {
        qCWarning(lcStores) << "The documents folder cannot be found";
        co_return false;
    }
    const QString path = documents + QLatin1Char('/') + boxName + QStringLiteral(".sqlite");
    const QString suffix = Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const auto open = [path, suffix, after] { return after && !after() ? std::nullopt : std::optional(boxFile().open(path, suffix)); };
    std::optional<KvFile::Opened> tried = co_await diskqueue::run(open);
    if (!tried)
        co_return false; // not to be opened: untouched
    KvFile::Opened& opened = *tried;
    if (!opened.ok) {
        qCWarning(lcStores).noquote() << "Cannot open the box" << path << ":" << opened.error;
        co_await AppLogger::log(QStringLiteral("Cannot open the box \"myBox\": ") + opened.error);
        co_return false;
    }

    co_await b.vault.load(SecretVault::generationOf(opened.meta));
    b.values.clear();
    b.values.reserve(qsizetype(opened.rows.size()));
    QStringList unreadable;
    for (auto& [key, text] : opened.rows) {
        auto value = json::parse(text);
        if (!value) {
            unreadable << key;
            continue;
        }
        if (key == QLatin1String(authUserKey)) {
            if (const boost::json::value* secrets = b.vault.find(authUserKey); secrets && secrets->is_object())
                restoreCredentials(*value, secrets->as_object());
        }
        b.values.insert(key, std::make_shared<const boost::json::value>(std::move(*value)));
    }
    b.open = true;

    if (!opened.movedAside.isEmpty()) {
        co_await AppLogger::log(QStringLiteral("The box \"myBox\" could not be read (%1); it was moved to %2 and "
                                               "starts empty")
                                    .arg(opened.error, opened.movedAside));
    }
    if (!unreadable.isEmpty())
        co_await AppLogger::log(QStringLiteral("Box entries that could not be read were left out: ") + unreadable.join(", "));
    co_await AppLogger::log(QStringLiteral("Box \"myBox\" opened"));
    co_return true;
}

QCoro::Task<std::optional<boost::json::value>> HiveService::readData(QString key)
{
    const Box& b = box();
    if (!b.open) {
        co_await reportFailure("reading", notOpen, key);
        co_return std::nullopt;
    }
    const auto found = b.values.constFind(key);
    if (found == b.values.constEnd())
        co_return std::nullopt;
    co_return **found;
}

namespace {

// A value put in memory by a write, with what the file needs and what undoes it.
struct Pending {
    QString key;
    Shared value;
    std::optional<Shared> previous;
    quint64 written = 0;
};

Pending putInMemory(Box& b, QString key, boost::json::value value)
{
    Pending pending{std::move(key), std::make_shared<const boost::json::value>(std::move(value)), {}, 0};
    if (const auto found = b.values.constFind(pending.key); found != b.values.constEnd())
        pending.previous = *found;
    b.values.insert(pending.key, pending.value);
    pending.written = ++b.writes[pending.key];
    return pending;
}

// What the disk thread answers for a writeAll: its error (empty on success) and, on an error, the values
// the write replaced in memory.
struct FileWrite {
    QString error;
    std::vector<std::optional<Shared>> replaced;
};

// The file keeps the previous value, so memory does too (unless a later write replaced it).
void undoInMemory(Box& b, Pending& pending)
{
    if (!b.open || b.writes.value(pending.key) != pending.written)
        return;
    if (pending.previous)
        b.values[pending.key] = std::move(*pending.previous);
    else
        b.values.remove(pending.key);
}

} // namespace

QCoro::Task<> HiveService::writeData(QString key, boost::json::value value, session::Work work)
{
    Box& b = box();
    if (work.ended())
        co_return;
    if (!b.open) {
        co_await reportFailure("writing", notOpen, key);
        co_return;
    }
    std::optional<boost::json::value> onDiskValue; // the user record without its credentials
    std::optional<QCoro::Task<bool>> credentialsSaved;
    if (key == QLatin1String(authUserKey)) {
        auto [onDisk, secrets] = splitCredentials(value);
        onDiskValue = std::move(onDisk);
        // The credentials change in memory at once; the credential store is written alongside the file.
        credentialsSaved = secrets.empty() ? b.vault.erase(authUserKey) : b.vault.put(authUserKey, std::move(secrets));
    }
    Pending pending = putInMemory(b, key, std::move(value));
    Shared forFile = onDiskValue ? std::make_shared<const boost::json::value>(std::move(*onDiskValue)) : pending.value;

    // Serialised on the disk thread: the value is shared and never changed in place.
    const auto put = [key, forFile] { return boxFile().put(key, json::toBytes(*forFile)); };
    emit CacheEvents::instance().stored(key);
    auto written = diskqueue::run(put);
    checkpointAfter();
    const QString error = co_await std::move(written);
    if (credentialsSaved)
        co_await *credentialsSaved;
    if (!error.isEmpty()) {
        undoInMemory(b, pending);
        co_await reportFailure("writing", error, key);
    }
}

QCoro::Task<bool> HiveService::writeAll(std::vector<Write> writes, session::Work work)
{
    Box& b = box();
    if (work.ended())
        co_return false;
    const QString firstKey = writes.empty() ? QString() : writes.front().key; // named: see check-co-await.py
    if (!b.open) {
        co_await reportFailure("writing", notOpen, firstKey);
        co_return false;
    }
    if (writes.empty())
        co_return true;
    std::vector<Pending> pending;
    pending.reserve(writes.size());
    struct ForFile {
        QString key;
        Shared value;
        QByteArray text; // serialised already, or empty
    };
    std::vector<ForFile> forFile;
    forFile.reserve(writes.size());
    for (Write& write : writes) {
        // The user record keeps its credentials out of the file: written on its own.
        if (write.key == QLatin1String(authUserKey)) {
            co_await writeData(write.key, std::move(write.value), work);
            if (work.ended())
                co_return false; // the values put so far were emptied with the box
            continue;
        }
        pending.push_back(putInMemory(b, write.key, std::move(write.value)));
        forFile.push_back({write.key, pending.back().value, std::exchange(write.text, {})});
    }
    for (const Write& write : writes) {
        if (write.key == QLatin1String(authUserKey))
            continue; // told by writeData
        if (write.rows)
            emit CacheEvents::instance().rowsChanged(write.key, *write.rows);
        emit CacheEvents::instance().stored(write.key);
    }
    // The values they replace go along to the disk thread: freed there once the file holds the new ones
    // (unless something else still holds them), handed back for the undo when it refused them.
    std::vector<std::optional<Shared>> replaced;
    replaced.reserve(pending.size());
    for (Pending& one : pending)
        replaced.push_back(std::exchange(one.previous, std::nullopt));
    auto putAll = [values = std::move(forFile), replaced = std::move(replaced)]() mutable {
        std::vector<ForFile*> unserialised;
        for (ForFile& one : values)
            if (one.text.isEmpty())
                unserialised.push_back(&one);
        const auto serialise = [](ForFile* one) { one->text = json::toBytes(*one->value); };
        // Many values are serialised side by side.
        if (unserialised.size() >= 8)
            QtConcurrent::blockingMap(unserialised, serialise);
        else
            std::for_each(unserialised.begin(), unserialised.end(), serialise);
        std::vector<std::pair<QString, QByteArray>> texts;
        texts.reserve(values.size());
        for (ForFile& one : values)
            texts.emplace_back(one.key, std::move(one.text));
        FileWrite done{boxFile().putAll(texts), {}};
        if (done.error.isEmpty())
            replaced.clear();
        else
            done.replaced = std::move(replaced);
        return done;
    };
    auto written = diskqueue::run(std::move(putAll));
    checkpointAfter();
    FileWrite done = co_await std::move(written);
    if (done.error.isEmpty())
        co_return true;
    for (std::size_t i = 0; i < pending.size() && i < done.replaced.size(); ++i)
        pending[i].previous = std::move(done.replaced[i]);
    for (Pending& one : pending)
        undoInMemory(b, one);
    co_await reportFailure("writing", done.error, firstKey);
    co_return false;
}

QCoro::Task<bool> HiveService::isKeyFound(QString key)
{
    if (!box().open) {
        co_await reportFailure("reading", notOpen, key);
        co_return false;
    }
    co_return box().values.contains(key);
}

QCoro::Task<> HiveService::deleteData(QString key, session::Work work)
{
    Box& b = box();
    if (work.ended())
        co_return;
    if (!b.open) {
        co_await reportFailure("deleting", notOpen, key);
        co_return;
    }
    b.values.remove(key);
    ++b.writes[key];
    std::optional<QCoro::Task<bool>> credentialsErased;
    if (key == QLatin1String(authUserKey))
        credentialsErased = b.vault.erase(authUserKey);
    const auto remove = [key] { return boxFile().remove(key); };
    auto removed = diskqueue::run(remove);
    checkpointAfter();
    const QString error = co_await std::move(removed);
    if (credentialsErased)
        co_await *credentialsErased;
    if (!error.isEmpty())
        co_await reportFailure("deleting", error, key);
}

QCoro::Task<> HiveService::deleteAllData(session::Work work)
{
    Box& b = box();
    if (work.ended())
        co_return;
    if (!b.open) {
        co_await reportFailure("clearing", notOpen);
        co_return;
    }
    b.values.clear();
    b.writes.clear();
    QCoro::Task<bool> credentialsCleared = b.vault.clear();
    const auto clear = [] { return boxFile().clear(); };
    const QString error = co_await diskqueue::run(clear);
    co_await credentialsCleared;
    if (!error.isEmpty()) {
        co_await reportFailure("clearing", error);
        co_return;
    }
    co_await AppLogger::log(QStringLiteral("Box \"myBox\" cleared"));
}

bool HiveService::isOpen()
{
    return box().open;
}

const boost::json::value* HiveService::peek(const QString& key)
{
    const Box& b = box();
    if (!b.open)
        return nullptr;
    const auto found = b.values.constFind(key);
    return found == b.values.constEnd() ? nullptr : found->get();
}

std::shared_ptr<const boost::json::value> HiveService::shared(const QString& key)
{
    const Box& b = box();
    if (!b.open)
        return nullptr;
    return b.values.value(key);
}

void HiveService::close()
{
    Box& b = box();
    b.open = false;
    b.values.clear();
    b.vault.forget();
    diskqueue::runAndWait([] { boxFile().close(); });
}
