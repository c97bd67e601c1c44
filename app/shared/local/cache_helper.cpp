/*
 * Keeps the preferences in one in-memory table that answers reads synchronously, while each write
 * goes on to the file through disk-thread jobs or, for credential keys, to the vault. init() must
 * finish first: it opens the file, loads the vault, fills the table and only then marks the store
 * open; until then reads give none and writes answer false. Writes change the table before they
 * first wait, so a read made meanwhile sees the new state. A failed file write is undone in the
 * table unless something newer has touched the key.
 */
#include "shared/local/cache_helper.h"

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

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// Keys whose values are credentials: never logged, never in the file.
constexpr const char* credentialKeys[] = {"token", "chat_session_token", "password"};

// Touched only by jobs on the disk thread.
KvFile& preferencesFile()
{
    static KvFile kv;
    return kv;
}

struct Store {
    // Set as the last step of loading and dropped first by close(); coroutines that resume after a
    // wait test it again before they touch values.
    bool open = false;
    QHash<QString, CacheHelper::Value> values;
    QHash<QString, quint64> writes; // writes issued per key, to tell whether a later one replaced a value
    // The vault receives the accessor, not the file: passing the function does not itself
    // construct or touch the KvFile on this thread.
    SecretVault vault{QStringLiteral("preferences"), &preferencesFile};
};

Store& store()
{
    // Has no lock: the jobs queued here capture copies and reach only the file, and results come
    // back on the queuing thread.
    static Store state;
    return state;
}

// The typing rule of a written value: text, integer, boolean, real, list (elements as text); none
// for anything else.
std::optional<CacheHelper::Value> typed(const boost::json::value& value)
{
    switch (value.kind()) {
    case boost::json::kind::string:
        return CacheHelper::Value(json::textOf(value));
    case boost::json::kind::int64:
        return CacheHelper::Value(qint64(value.get_int64()));
    case boost::json::kind::uint64:
        // Integers that fit keep their exact value; a larger one becomes a real.
        // 9223372036854775807 stays an integer, 9223372036854775808 turns into a double, which may
        // round other values of that size.
        if (value.get_uint64() <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return CacheHelper::Value(qint64(value.get_uint64()));
        return CacheHelper::Value(double(value.get_uint64()));
    case boost::json::kind::bool_:
        return CacheHelper::Value(value.get_bool());
    case boost::json::kind::double_:
        return CacheHelper::Value(value.get_double());
    case boost::json::kind::array: {
        QStringList list;
        for (const boost::json::value& item : value.get_array())
            list << json::textOf(item);
        return CacheHelper::Value(std::move(list));
    }
    case boost::json::kind::object:
    case boost::json::kind::null:
        break;
    }
    return std::nullopt;
}

// A stored value back from its JSON form; lists hold texts only.
std::optional<CacheHelper::Value> fromStored(const boost::json::value& value)
{
    // Stricter than typed(), which would turn [1, "a"] into ["1", "a"]: toJson() writes list
    // elements as strings only, so any other element marks the row as unreadable. An empty list
    // passes.
    if (const boost::json::array* list = value.if_array()) {
        for (const boost::json::value& item : *list) {
            if (!item.is_string())
                return std::nullopt;
        }
    }
    return typed(value);
}

boost::json::value toJson(const CacheHelper::Value& value)
{
    // Integers, booleans and reals keep their own JSON kind, so typed() gives back the same
    // alternative; only the Qt types need converting first.
    return std::visit(
        [](const auto& v) -> boost::json::value {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                return json::toJson(v);
            } else if constexpr (std::is_same_v<T, QStringList>) {
                boost::json::array list;
                for (const QString& item : v)
                    list.push_back(json::toJson(item));
                return list;
            } else {
                return boost::json::value(v);
            }
        },
        value);
}

} // namespace

CacheHelper::Input::Input(const QStringList& list)
    : value_(toJson(Value(list)))
{
}

CacheHelper::Input::Input(const Value& value)
    : value_(toJson(value))
{
}

bool CacheHelper::isCredentialKey(const QString& key)
{
    // The match is exact and case-sensitive: "token" is a credential key, "Token" is an ordinary
    // one that goes to the file.
    return std::any_of(std::begin(credentialKeys), std::end(credentialKeys),
                       [&key](const char* credential) { return key == QLatin1String(credential); });
}

QString CacheHelper::textOf(const Value& value)
{
    return json::textOf(toJson(value));
}

bool CacheHelper::fileOpenOnDiskThread()
{
    // Asks the file itself rather than Store::open, which belongs to the calling thread and turns
    // true only later, once the rows are loaded.
    return preferencesFile().isOpen();
}

QCoro::Task<bool> CacheHelper::init()
{
    Store& s = store();
    // A repeated call must not reload: the table may already hold values whose writes are still
    // queued.
    if (s.open)
        co_return true;
    const QString folder = folders::appData();
    if (folder.isEmpty()) {
        qCWarning(lcStores) << "The application-data folder cannot be found";
        co_return false;
    }
    const QString path = folder + QStringLiteral("/preferences.sqlite");
    const QString suffix = Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const auto open = [path, suffix] { return preferencesFile().open(path, suffix); };
    KvFile::Opened opened = co_await diskqueue::run(open);
    if (!opened.ok) {
        qCWarning(lcStores).noquote() << "Cannot open the preferences store" << path << ":" << opened.error;
        co_await AppLogger::log(QStringLiteral("Cannot open the preferences store: ") + opened.error);
        co_return false;
    }

    // Has to follow the opening of the file, since the generation comes from the metadata read
    // there.
    co_await s.vault.load(SecretVault::generationOf(opened.meta));
    s.values.clear();
    QStringList unreadable;
    for (const auto& [key, text] : opened.rows) {
        const auto stored = json::parse(text);
        const auto value = stored ? fromStored(*stored) : std::nullopt;
        // A credential key found in the file is left out even when its text parses: credentials
        // are taken from the vault alone, in the loop below.
        if (!value || isCredentialKey(key)) {
            unreadable << key;
            continue;
        }
        s.values.insert(key, *value);
    }
    for (const char* key : credentialKeys) {
        if (const boost::json::value* secret = s.vault.find(key)) {
            if (auto value = fromStored(*secret))
                s.values.insert(QString::fromLatin1(key), *value);
        }
    }
    // Set only after both loops, so nobody sees a half-filled table while the vault is loading;
    // the log lines below wait with the store already usable.
    s.open = true;

    // Reached with opened.ok true: a file that was moved aside still counts as a successful start,
    // with an empty store.
    if (!opened.movedAside.isEmpty()) {
        co_await AppLogger::log(QStringLiteral("The preferences store could not be read (%1); it was moved to %2 "
                                               "and starts empty")
                                    .arg(opened.error, opened.movedAside));
    }
    if (!unreadable.isEmpty())
        co_await AppLogger::log(QStringLiteral("Preferences that could not be read were left out: ") + unreadable.join(", "));
    co_return true;
}

std::optional<CacheHelper::Value> CacheHelper::getData(const QString& key)
{
    const Store& s = store();
    if (!s.open) {
        qCWarning(lcStores).noquote() << "The preferences store was read before it was opened:" << key;
        return std::nullopt;
    }
    // The lookup keeps an absent key apart from a stored empty text; the log line is written in
    // both cases.
    const auto found = s.values.constFind(key);
    std::optional<Value> value;
    if (found != s.values.constEnd())
        value = *found;
    // The key only: values may be personal, and log files are exported and shared.
    AppLogger::log(QStringLiteral("Read data for key ") + AppLogger::quoted(key)); // not waited for
    return value;
}

namespace {

template <class T>
std::optional<T> getAs(const QString& key)
{
    const auto value = CacheHelper::getData(key);
    // Nothing is converted: after saving 5, getInteger gives 5 while getString and getBool give
    // none.
    if (const T* held = value ? std::get_if<T>(&*value) : nullptr)
        return *held;
    return std::nullopt;
}

} // namespace

std::optional<QString> CacheHelper::getString(const QString& key)
{
    return getAs<QString>(key);
}

std::optional<qint64> CacheHelper::getInteger(const QString& key)
{
    return getAs<qint64>(key);
}

std::optional<bool> CacheHelper::getBool(const QString& key)
{
    return getAs<bool>(key);
}

QCoro::Task<bool> CacheHelper::saveData(QString key, Input input, session::Work work)
{
    if (work.ended())
        co_return false;
    // Checked before anything changes, so a refused input such as null or a map leaves the key's
    // present value in place.
    std::optional<Value> value = typed(input.json());
    if (!value)
        co_return false;
    Store& s = store();
    if (!s.open) {
        qCWarning(lcStores).noquote() << "The preferences store was written before it was opened:" << key;
        co_return false;
    }
    // The contains() test matters: value() on a missing key would give a default Value, an empty
    // text, and the undo would then store that instead of removing the key.
    const std::optional<Value> previous = s.values.contains(key) ? std::optional(s.values.value(key)) : std::nullopt;
    s.values.insert(key, *value);
    const quint64 issued = ++s.writes[key];
    bool written;
    // No undo on this branch: when the vault answers false, the new value still stays in the table
    // for this run.
    if (isCredentialKey(key)) {
        written = co_await s.vault.put(key.toStdString(), toJson(*value));
    } else {
        const QByteArray text = json::toBytes(toJson(*value));
        const auto put = [key, text] { return preferencesFile().put(key, text); };
        const QString error = co_await diskqueue::run(put);
        written = error.isEmpty();
        if (!written) {
            qCWarning(lcStores).noquote() << "Cannot save the preference" << key << ":" << error;
            // The file keeps the previous value, so memory does too (unless a later write replaced it).
            if (s.open && s.writes.value(key) == issued) {
                if (previous)
                    s.values.insert(key, *previous);
                else
                    s.values.remove(key);
            }
        }
    }
    if (written)
        co_await AppLogger::log(QStringLiteral("Saved data for key ") + AppLogger::quoted(key));
    co_return written;
}

namespace {

// Removes one key from memory, then from the file or the credential store.
QCoro::Task<bool> removeKey(QString key)
{
    Store& s = store();
    s.values.remove(key);
    // Counts as a write, so an earlier save of this key that fails later finds a newer number and
    // does not bring the removed value back.
    ++s.writes[key];
    if (CacheHelper::isCredentialKey(key))
        co_return co_await s.vault.erase(key.toStdString());
    const auto remove = [key] { return preferencesFile().remove(key); };
    const QString error = co_await diskqueue::run(remove);
    if (!error.isEmpty())
        qCWarning(lcStores).noquote() << "Cannot remove the preference" << key << ":" << error;
    co_return error.isEmpty();
}

} // namespace

QCoro::Task<bool> CacheHelper::removeData(QString key, session::Work work)
{
    if (work.ended() || !store().open)
        co_return false;
    const bool removed = co_await removeKey(key);
    if (removed)
        co_await AppLogger::log(QStringLiteral("Removed data for key ") + AppLogger::quoted(key));
    co_return removed;
}

QCoro::Task<bool> CacheHelper::removeArrayData(QStringList keys, session::Work work)
{
    if (!store().open)
        co_return false;
    bool all = true;
    for (const QString& key : keys) {
        // Asked again for each key because the session can end during the waits; keys already
        // removed stay removed.
        if (work.ended())
            co_return false;
        // The await stands on the left so that it runs even after a failure. With a, b, c and a
        // failing b, c is still removed and the answer is false; an empty list answers true.
        all = co_await removeKey(key) && all;
        co_await AppLogger::log(QStringLiteral("Removed key from array: ") + key);
    }
    co_return all;
}

QCoro::Task<bool> CacheHelper::clearData(session::Work work)
{
    Store& s = store();
    if (work.ended() || !s.open)
        co_return false;
    s.values.clear();
    s.writes.clear();
    // Started here but awaited below, so the file's clear is queued without waiting for the vault
    // to finish.
    QCoro::Task<bool> credentialsCleared = s.vault.clear();
    const auto clear = [] { return preferencesFile().clear(); };
    const QString error = co_await diskqueue::run(clear);
    // Awaited ahead of the error test, so the vault's clear has finished whichever way the file's
    // went.
    co_await credentialsCleared;
    if (!error.isEmpty()) {
        qCWarning(lcStores).noquote() << "Cannot clear the preferences:" << error;
        co_return false;
    }
    co_await AppLogger::log(QStringLiteral("All preferences cleared"));
    co_return true;
}

void CacheHelper::close()
{
    Store& s = store();
    // Goes first, so that saves still waiting for their result find the store closed when they
    // resume.
    s.open = false;
    s.values.clear();
    s.vault.forget();
    // The close is queued behind the writes already issued, so they reach the file before it
    // shuts; the call blocks until then.
    diskqueue::runAndWait([] { preferencesFile().close(); });
}
