#include "shared/local/secret_vault.h"

#include "core/json.h"
#include "core/logging.h"
#include "shared/local/app_logger.h"

#include <QFile>
#include <QtGlobal>

#include <qt6keychain/keychain.h>
#include <qcoro/qcorosignal.h>

namespace {

const QString serviceName = QStringLiteral("quenridge");

struct Backend {
    bool checked = false;
    bool available = true;
    std::chrono::milliseconds timeout{5000};
};

Backend& backend()
{
    static Backend state;
    return state;
}

// Marks the credential store unreachable for the rest of the run; says so once.
void markUnavailable(const QString& reason)
{
    if (!backend().available)
        return;
    backend().available = false;
    const QString line = QStringLiteral("Credential store unavailable (%1): credentials are kept in memory for "
                                        "this run only")
                             .arg(reason);
    qCWarning(lcStores).noquote() << line;
    AppLogger::log(line);
}

// A quick check before the first job: without a session bus on Linux no credential store can answer.
void checkOnce()
{
    if (backend().checked)
        return;
    backend().checked = true;
    if (qEnvironmentVariableIntValue("QUENRIDGE_TEST_MODE") == 1) {
        markUnavailable(QStringLiteral("test run"));
        return;
    }
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
        && (runtime.isEmpty() || !QFile::exists(QString::fromLocal8Bit(runtime) + QStringLiteral("/bus"))))
        markUnavailable(QStringLiteral("no session bus"));
#endif
}

struct JobResult {
    QKeychain::Error error = QKeychain::OtherError;
    QString errorText;
    QByteArray data; // what a read job found
};

// Runs a job and waits for it within the time-out. A job that does not answer in time deletes itself
// whenever it finishes.
QCoro::Task<JobResult> runJob(QKeychain::Job* job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false); // never a plain-text file
    job->start();
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, backend().timeout);
    if (!finished) {
        job->setAutoDelete(true);
        co_return JobResult{QKeychain::OtherError, QStringLiteral("no answer"), {}};
    }
    JobResult result{job->error(), job->errorString(), {}};
    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job))
        result.data = read->binaryData();
    job->deleteLater();
    co_return result;
}

} // namespace

bool SecretVault::backendAvailable()
{
    checkOnce();
    return backend().available;
}

void SecretVault::setTimeout(std::chrono::milliseconds timeout)
{
    backend().timeout = timeout;
}

QCoro::Task<> SecretVault::load()
{
    values_.clear();
    if (!backendAvailable())
        co_return;
    auto* job = new QKeychain::ReadPasswordJob(serviceName);
    job->setKey(entry_);
    const JobResult result = co_await runJob(job);
    if (result.error == QKeychain::EntryNotFound)
        co_return;
    if (result.error != QKeychain::NoError) {
        markUnavailable(result.errorText);
        co_return;
    }
    auto stored = json::parse(result.data);
    if (stored && stored->is_object()) {
        // Values put while the read was running are newer than the stored ones.
        boost::json::object merged = std::move(stored->as_object());
        for (auto& entry : values_)
            merged[entry.key()] = std::move(entry.value());
        values_ = std::move(merged);
    }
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
    if (values_.erase(name) == 0)
        co_return true;
    co_return co_await save();
}

QCoro::Task<bool> SecretVault::clear()
{
    values_.clear();
    co_return co_await save();
}

QCoro::Task<bool> SecretVault::save()
{
    if (!backendAvailable())
        co_return true;
    QKeychain::Job* job = nullptr;
    if (values_.empty()) {
        job = new QKeychain::DeletePasswordJob(serviceName);
    } else {
        auto* write = new QKeychain::WritePasswordJob(serviceName);
        write->setBinaryData(json::toBytes(values_));
        job = write;
    }
    job->setKey(entry_);
    const JobResult result = co_await runJob(job);
    if (result.error != QKeychain::NoError && result.error != QKeychain::EntryNotFound)
        markUnavailable(result.errorText);
    co_return true;
}
