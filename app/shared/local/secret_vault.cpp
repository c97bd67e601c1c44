#include "shared/local/secret_vault.h"

#include "core/json.h"
#include "core/logging.h"
#include "shared/local/app_logger.h"
#include "shared/local/disk_queue.h"
#include "shared/local/kv_file.h"

#include <QFile>
#include <QLibrary>
#include <QRandomGenerator>
#include <QtGlobal>

#include <qt6keychain/keychain.h>
#include <qcoro/qcorosignal.h>

namespace {

const QString serviceName = QStringLiteral("quenridge");
using Answer = SecretVault::CredentialStore::Answer;

// The operating system's credential store through QtKeychain.
class SystemCredentialStore final : public SecretVault::CredentialStore {
public:
    std::chrono::milliseconds timeout{5000};

    QCoro::Task<Answer> read(QString entry) override { co_return co_await run(Action::Read, entry, QByteArray()); }
    QCoro::Task<Answer> write(QString entry, QByteArray data) override { co_return co_await run(Action::Write, entry, data); }
    QCoro::Task<Answer> remove(QString entry) override { co_return co_await run(Action::Remove, entry, QByteArray()); }

private:
    enum class Action { Read, Write, Remove };

    static QKeychain::Job* makeJob(Action action, const QString& entry, const QByteArray& data)
    {
        QKeychain::Job* job = nullptr;
        if (action == Action::Read) {
            job = new QKeychain::ReadPasswordJob(serviceName);
        } else if (action == Action::Write) {
            auto* write = new QKeychain::WritePasswordJob(serviceName);
            write->setBinaryData(data);
            job = write;
        } else {
            job = new QKeychain::DeletePasswordJob(serviceName);
        }
        job->setKey(entry);
        return job;
    }

    // libsecret, which QtKeychain loads on Linux, keeps one connection to the Secret Service for the
    // whole process, with a session of the daemon it was opened with: once that daemon has been
    // restarted, every job fails on the stale session. So a job that fails with an error of the store
    // (not the user's refusal, not a time-out) drops that connection and runs once more on a new one.
    QCoro::Task<Answer> run(Action action, QString entry, QByteArray data)
    {
        Outcome outcome = co_await runOnce(makeJob(action, entry, data));
        if (outcome.retryable && dropSecretServiceConnection())
            outcome = co_await runOnce(makeJob(action, entry, data));
        co_return outcome.answer;
    }

    // Drops libsecret's connection to the Secret Service; false where there is none to drop.
    static bool dropSecretServiceConnection()
    {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
        using Disconnect = void (*)();
        static const auto disconnect = reinterpret_cast<Disconnect>(
            QLibrary::resolve(QStringLiteral("secret-1"), 0, "secret_service_disconnect"));
        if (disconnect) {
            disconnect();
            return true;
        }
#endif
        return false;
    }

    struct Outcome {
        Answer answer;
        bool retryable = false; // failed with an error of the store itself
    };

    // Runs a job and waits for it within the time-out. A job that does not answer in time deletes
    // itself whenever it finishes.
    QCoro::Task<Outcome> runOnce(QKeychain::Job* job)
    {
        job->setAutoDelete(false);
        job->setInsecureFallback(false); // never a plain-text file
        job->start();
        const auto finished = co_await qCoro(job, &QKeychain::Job::finished, timeout);
        if (!finished) {
            job->setAutoDelete(true);
            co_return Outcome{Answer{Answer::Kind::Failed, {}, QStringLiteral("no answer")}};
        }
        Outcome outcome;
        Answer& answer = outcome.answer;
        answer.kind = job->error() == QKeychain::NoError ? Answer::Kind::Done
            : job->error() == QKeychain::EntryNotFound   ? Answer::Kind::NotFound
                                                         : Answer::Kind::Failed;
        outcome.retryable = job->error() == QKeychain::OtherError;
        answer.error = job->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job))
            answer.data = read->binaryData();
        job->deleteLater();
        co_return outcome;
    }
};

struct Backend {
    bool checked = false;
    bool available = true;
    bool failureReported = false;
    std::shared_ptr<SystemCredentialStore> system = std::make_shared<SystemCredentialStore>();
    std::shared_ptr<SecretVault::CredentialStore> store = system;
};

Backend& backend()
{
    static Backend state;
    return state;
}

void logLine(const QString& line)
{
    qCWarning(lcStores).noquote() << line;
    AppLogger::log(line); // not waited for
}

// No credential store can be used in this run; says so once.
void markUnavailable(const QString& reason)
{
    if (!backend().available)
        return;
    backend().available = false;
    logLine(QStringLiteral("Credential store unavailable (") + reason +
            QStringLiteral("): credentials are kept in memory for this run only"));
}

// A job of the credential store failed; said once per run. The store stays in use: the next change
// tries it again.
void reportFailure(const QString& reason)
{
    if (backend().failureReported)
        return;
    backend().failureReported = true;
    logLine(QStringLiteral("Credential store failed (") + reason +
            QStringLiteral("): credentials are kept in memory and written again at the next change"));
}

// A quick check before the first job: without a session bus on Linux no credential store can answer.
void checkOnce()
{
    if (backend().checked)
        return;
    backend().checked = true;
    if (backend().store != backend().system)
        return;
    // A test run may use only the credential store on the private session bus that its keyring
    // wrapper started (tests/support/with_keyring.sh), never the user's.
    if (qEnvironmentVariableIntValue("QUENRIDGE_TEST_MODE") == 1) {
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        if (bus.isEmpty() || qgetenv("QUENRIDGE_TEST_KEYRING_BUS") != bus) {
            markUnavailable(QStringLiteral("test run"));
            return;
        }
    }
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        (runtime.isEmpty() || !QFile::exists(QString::fromLocal8Bit(runtime) + QStringLiteral("/bus"))))
        markUnavailable(QStringLiteral("no session bus"));
#endif
}

QString newGeneration()
{
    return QString::number(QRandomGenerator::global()->generate64(), 16);
}

} // namespace

bool SecretVault::backendAvailable()
{
    checkOnce();
    return backend().available;
}

void SecretVault::setTimeout(std::chrono::milliseconds timeout)
{
    backend().system->timeout = timeout;
}

void SecretVault::setCredentialStore(std::shared_ptr<CredentialStore> store)
{
    Backend& b = backend();
    b.store = store ? std::move(store) : std::static_pointer_cast<CredentialStore>(b.system);
    b.checked = false;
    b.available = true;
    b.failureReported = false;
}

QCoro::Task<> SecretVault::load(std::optional<QString> generation)
{
    values_.clear();
    if (!backendAvailable())
        co_return;
    const auto store = backend().store;
    const Answer answer = co_await store->read(entry_);
    if (answer.kind == Answer::Kind::NotFound)
        co_return;
    if (answer.kind == Answer::Kind::Failed) {
        reportFailure(answer.error);
        co_return;
    }
    // {"generation": text, "values": {…}}; an entry written before generations were kept is the
    // values object alone.
    auto stored = json::parse(answer.data);
    const boost::json::object* entry = stored ? stored->if_object() : nullptr;
    std::optional<QString> entryGeneration;
    const boost::json::object* values = entry;
    if (entry && entry->contains("values")) {
        const auto* kept = entry->if_contains("generation");
        entryGeneration = kept && kept->is_string() ? std::optional(json::textOf(*kept)) : std::nullopt;
        values = entry->at("values").if_object();
    }
    if (!values || entryGeneration != generation) {
        // Not written with this file's data: an old session whose deletion did not reach the credential
        // store. It counts as absent and is deleted now.
        AppLogger::log(QStringLiteral("Stored credentials of another session were dropped")); // not waited for
        boost::json::object kept = std::move(values_);
        values_.clear();
        co_await save();
        for (auto& item : kept) // values put while this ran are newer
            values_[item.key()] = std::move(item.value());
        if (!values_.empty())
            co_await save();
        co_return;
    }
    // Values put while the read was running are newer than the stored ones.
    boost::json::object merged = *values;
    for (auto& item : values_)
        merged[item.key()] = std::move(item.value());
    values_ = std::move(merged);
}

const boost::json::value* SecretVault::find(std::string_view name) const
{
    return values_.if_contains(name);
}

QCoro::Task<bool> SecretVault::put(std::string_view name, boost::json::value value)
{
    values_[name] = std::move(value);
    co_return co_await save();
}

QCoro::Task<bool> SecretVault::erase(std::string_view name)
{
    // Without a credential store the entry an earlier run left there was never read: it may hold the
    // name, so a new generation is recorded all the same.
    if (values_.erase(name) == 0 && backendAvailable())
        co_return true;
    co_return co_await save();
}

QCoro::Task<bool> SecretVault::clear()
{
    values_.clear();
    co_return co_await save();
}

void SecretVault::forget()
{
    values_.clear();
    changed_ = false;
}

QCoro::Task<bool> SecretVault::save()
{
    changed_ = true;
    if (saving_)
        co_return true; // the running save writes these values too
    saving_ = true;
    const bool available = backendAvailable();
    const auto store = backend().store;
    while (changed_) {
        changed_ = false;
        // The file records the new generation first: until the entry carries it too, the entry counts
        // as absent, so a write or deletion that fails never leaves an old entry in force. Without a
        // credential store the entry an earlier run left there then no longer matches the file either.
        const QString generation = newGeneration();
        KvFile& (*file)() = file_;
        const auto record = [file, generation] { return file().setMeta(QString::fromLatin1(generationKey), generation); };
        const QString recorded = co_await diskqueue::run(record);
        if (!recorded.isEmpty())
            qCWarning(lcStores).noquote() << "Cannot record the credentials generation:" << recorded;
        if (!available)
            continue; // the values live in memory for this run
        Answer answer;
        if (values_.empty()) {
            answer = co_await store->remove(entry_);
        } else {
            boost::json::object entry;
            entry["generation"] = json::toJson(generation);
            entry["values"] = values_;
            QByteArray bytes = json::toBytes(entry);
            answer = co_await store->write(entry_, std::move(bytes));
        }
        if (answer.kind == Answer::Kind::Failed)
            reportFailure(answer.error);
    }
    saving_ = false;
    co_return true;
}

std::optional<QString> SecretVault::generationOf(const std::vector<std::pair<QString, QString>>& meta)
{
    for (const auto& [key, value] : meta)
        if (key == QLatin1String(generationKey))
            return value;
    return std::nullopt;
}
