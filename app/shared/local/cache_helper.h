#pragma once
// The preferences store: small typed values under text keys. Every value is kept in memory, so a value
// written is read back at once, and is written through to an SQLite file in the application-data
// folder. The credentials "token" and "chat_session_token" never reach that file: they are kept in the
// operating system's credential store (or, when none can be reached, in memory for this run only).

#include "core/session_work.h"

#include <boost/json/value.hpp>

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <concepts>
#include <optional>
#include <variant>

class CacheHelper {
public:
    // The five kinds a preference holds: text, integer, boolean, real, list of texts.
    using Value = std::variant<QString, qint64, bool, double, QStringList>;

    // What a caller may hand to saveData. Texts, integers, booleans, reals and lists are stored (list
    // elements as their text form); none, a map or anything else is refused.
    class Input {
    public:
        Input(const QString& text)
            : value_(text.toStdString())
        {
        }
        Input(const char* text)
            : value_(text ? boost::json::value(text) : boost::json::value())
        {
        }
        Input(bool flag)
            : value_(flag)
        {
        }
        template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>) Input(T number)
            : value_(number)
        {
        }
        Input(double number)
            : value_(number)
        {
        }
        Input(const QStringList& list);
        Input(const Value& value);
        Input(boost::json::value value)
            : value_(std::move(value))
        {
        }
        Input(boost::json::array list)
            : value_(std::move(list))
        {
        }
        Input(boost::json::object map)
            : value_(std::move(map))
        {
        }
        Input(std::nullopt_t) { }
        Input(std::nullptr_t) { }

        const boost::json::value& json() const { return value_; }

    private:
        boost::json::value value_;
    };

    // Opens the store and loads the credentials. False when the store cannot be opened at all (a
    // corrupt file is moved aside and the store starts empty).
    static QCoro::Task<bool> init();
    // Whether the store's file is open; asked only by a job on the disk thread, which, queued behind
    // init(), sees what it came to.
    static bool fileOpenOnDiskThread();

    // The stored value as it was written, or none when the key is absent. Logs the key, never the
    // value; does not wait for the log line.
    static std::optional<Value> getData(const QString& key);
    // getData narrowed to one kind: none when absent or of another kind.
    static std::optional<QString> getString(const QString& key);
    static std::optional<qint64> getInteger(const QString& key);
    static std::optional<bool> getBool(const QString& key);

    // Every write takes the work it belongs to, taken when that work started (session::Work::now()
    // before its first request; session::Work::device() for what outlives a sign-out): a write of work
    // whose session has ended changes nothing and answers false.

    // Stores the value; true when it was written. The value is visible to getData at once.
    static QCoro::Task<bool> saveData(QString key, Input value, session::Work work);
    // Removes one key; true when the store reports it removed.
    static QCoro::Task<bool> removeData(QString key, session::Work work);
    // Removes the keys one after the other; true once all have been processed.
    static QCoro::Task<bool> removeArrayData(QStringList keys, session::Work work);
    // Removes every key.
    static QCoro::Task<bool> clearData(session::Work work);

    // The text form of a value: "5", "5.0", "true", "[a, b]".
    static QString textOf(const Value& value);
    // True for the keys whose values are credentials: kept out of the file and never logged.
    static bool isCredentialKey(const QString& key);

    // Waits for pending writes, closes the file and forgets the values (tests simulate a restart).
    static void close();
};
