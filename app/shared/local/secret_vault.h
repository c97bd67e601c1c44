#pragma once
// Credentials kept out of the store files: in memory, and in the operating system's credential store
// (Windows Credential Manager, Secret Service, Keychain) as one entry per store holding a JSON object.
// When no credential store can be reached, the values live in memory for this run only; one log line
// says so.
//
// The entry is tied to its store file by a generation: each write of the entry first records a new
// generation in the file, then writes the entry with it (a run without a credential store records one
// all the same, so the entry an earlier run left behind no longer matches). An entry whose generation differs from the
// file's was not written with the file's data (a deletion that the credential store refused, a file
// of another session) and counts as absent: it is dropped at load, so a refused sign-out never
// brings an old token back and never pairs one user's token with another's preferences.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class KvFile;

class SecretVault {
public:
    // The operating system's credential store as the vault sees it: one byte string under each entry
    // name. Tests install one of their own.
    class CredentialStore {
    public:
        struct Answer {
            enum class Kind { Done, NotFound, Failed };
            Kind kind = Kind::Failed;
            QByteArray data; // what a read found
            QString error;
        };
        virtual ~CredentialStore() = default;
        virtual QCoro::Task<Answer> read(QString entry) = 0;
        virtual QCoro::Task<Answer> write(QString entry, QByteArray data) = 0;
        virtual QCoro::Task<Answer> remove(QString entry) = 0;
    };

    // `file` is the store file whose generation the entry carries.
    SecretVault(QString entry, KvFile& (*file)())
        : entry_(std::move(entry))
        , file_(file)
    {
    }

    // Reads the entry from the credential store; `generation` is the one the store file holds (none
    // when it holds none). An entry of another generation is dropped and deleted. Completes quickly
    // when there is none.
    QCoro::Task<> load(std::optional<QString> generation);
    const boost::json::value* find(std::string_view name) const;
    // Changes the value in memory at once and then in the credential store. Always true: when the
    // credential store fails, the value is kept in memory for this run, and the next change tries the
    // credential store again with every value.
    QCoro::Task<bool> put(std::string_view name, boost::json::value value);
    QCoro::Task<bool> erase(std::string_view name);
    QCoro::Task<bool> clear();
    // Forgets the values in memory (the store files are closed).
    void forget();

    // Whether a credential store is in use: false in test runs (QUENRIDGE_TEST_MODE), which must never
    // touch the user's credential store, unless they run on the private bus of a test keyring
    // (QUENRIDGE_TEST_KEYRING_BUS names that bus); false where none can exist (no session bus), unless
    // a test installed its own.
    static bool backendAvailable();
    // How long a credential store may take to answer before it counts as unreachable.
    static void setTimeout(std::chrono::milliseconds timeout);
    // Replaces the operating system's credential store (tests); none restores it.
    static void setCredentialStore(std::shared_ptr<CredentialStore> store);

    // The meta key under which a store file keeps the generation of its credentials.
    static constexpr const char* generationKey = "credentials_generation";
    // The generation a store file's bookkeeping records; none when the file was never tied to an entry.
    static std::optional<QString> generationOf(const std::vector<std::pair<QString, QString>>& meta);

private:
    QCoro::Task<bool> save();

    QString entry_;
    KvFile& (*file_)();
    boost::json::object values_;
    bool saving_ = false;  // a save is running
    bool changed_ = false; // the values changed since the running save took them
};
