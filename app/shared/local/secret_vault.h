#pragma once
// Credentials kept out of the store files: in memory, and in the operating system's credential store
// (Windows Credential Manager, Secret Service, Keychain) as one entry per store holding a JSON object.
// When no credential store can be reached, the values live in memory for this run only; one log line
// says so.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>

class SecretVault {
public:
    explicit SecretVault(QString entry) : entry_(std::move(entry)) {}

    // Reads the entry from the credential store. Completes quickly when there is none.
    QCoro::Task<> load();
    const boost::json::value* find(std::string_view name) const;
    // Changes the value in memory at once and then in the credential store. Always true: when the
    // credential store fails, the value is kept in memory for this run.
    QCoro::Task<bool> put(std::string_view name, boost::json::value value);
    QCoro::Task<bool> erase(std::string_view name);
    QCoro::Task<bool> clear();
    // Forgets the values in memory (the store files are closed).
    void forget() { values_.clear(); }

    // Whether the credential store is in use. False after it failed once, and in test runs
    // (QUENRIDGE_TEST_MODE), which must never touch the user's credential store.
    static bool backendAvailable();
    // How long a credential store may take to answer before it counts as unreachable.
    static void setTimeout(std::chrono::milliseconds timeout);

private:
    QCoro::Task<bool> save();

    QString entry_;
    boost::json::object values_;
};
