// The generic write calls: every module form creates and updates its records through them.

#include "Api/crud_api.h"

#include "Api/api_request.h"
#include "Api/rate_limit.h"
#include "Api/request_support.h"
#include "Api/sync_cache.h"
#include "shared/local/hive_service.h"

namespace {

// Picks the endpoint, the wording of the log and the way the cache is refreshed. CrudApi::post
// uses Edit for its refresh too.
enum class Write { Create, Edit };

// Brings the cached pages of the registry up to date after a stored record, unless the session the
// write was made in has ended.
QCoro::Task<> refreshCache(Write kind, QString model, session::Work work)
{
    if (work.ended())
        co_return;
    // Without a stored registry, or with one that is not a list, there are no pages to bring up to
    // date and the refresh ends quietly.
    const auto registry = co_await HiveService::readData(QString::fromLatin1(listModules));
    if (!registry || !registry->is_array())
        co_return;
    // A create hands the whole registry to CrudApi::loadModulesData. An edit goes to the
    // synchroniser instead, with the entries that are JSON objects, and gets back an error text it
    // can log.
    if (kind == Write::Create) {
        co_await CrudApi::loadModulesData(registry->get_array(), work);
        co_return;
    }
    boost::json::array modules;
    for (const auto& entry : registry->get_array())
        if (entry.is_object())
            modules.push_back(entry);
    // The record is stored whatever the refresh meets; its failure is logged, not shown as a failed edit.
    if (const auto error = co_await SyncCache::loadModulesData(std::move(modules), work))
        api::log(QStringLiteral("⚠️ Cache refresh after updating %1 failed: %2").arg(model, *error));
}

// A call that did not reach the server, or whose reply could not be read: logged, then not reached.
WriteOutcome notReached(const QString& doing, const QString& model, const net::HttpResponse& response, const QString& error,
                        bool timedOut = false)
{
    api::log(QStringLiteral("❗ Error %1 %2: %3").arg(doing, model, error));
    WriteOutcome outcome = WriteOutcome::notReachedFor(error, timedOut, response.status, response.body);
    // Tells silence from an unreadable answer: a 502 with an HTML page has a status, so noReply
    // stays false although the outcome is still "not reached".
    outcome.noReply = !response.hasStatus();
    return outcome;
}

// The order of the tests decides the outcome: no status, not JSON, refused burst, not an object,
// and then the status itself. Parameters are taken by value because the coroutine frame must own
// them across its suspensions.
QCoro::Task<WriteOutcome> write(Write kind, QString token, QString model, QString id, RecordMap record)
{
    // Taken before the first co_await, so that it stands for the session the write began in. Taken
    // after the reply, it could belong to the next sign-in and the refresh would run for the wrong
    // session.
    const session::Work work = session::Work::now();
    const bool creating = kind == Write::Create;
    const QString doing = creating ? QStringLiteral("creating") : QStringLiteral("updating");

    // A create has no id yet: its caller passes an empty one, which stays out of the address.
    net::HttpRequest request("POST",
                             creating ? api::address(QStringLiteral("create"), {{"model", model}})
                                      : api::address(QStringLiteral("edit"), {{"model", model}, {"id", id}}));
    request.bearer(token).jsonBody(record).header("Accept", "application/json").withTimeout(CrudApi::writeTimeout);
    net::HttpResponse response = co_await net::send(std::move(request));

    if (!response.hasStatus())
        co_return notReached(doing, model, response, response.errorText, response.outcome == net::HttpResponse::Outcome::Timeout);
    QString error;
    std::optional<boost::json::value> reply = api::decode(response.body, &error);
    // This holds for a success status too: a 200 with an empty body does not parse, so it ends
    // here as not reached and no refresh runs.
    if (!reply)
        co_return notReached(doing, model, response, error);
    // Must come before the status test, since a 200 whose "message" says "Too Many Attempts" would
    // otherwise count as stored. It also precedes the object test, so a 429 with the body [] is
    // still a refusal, with empty details.
    if (isRateLimited(response.status, *reply)) {
        boost::json::object refusal;
        if (auto* object = reply->if_object())
            refusal = std::move(*object);
        co_return WriteOutcome::refusedWith(response.status, std::move(response.body), std::move(refusal), true);
    }
    if (!reply->is_object())
        co_return notReached(doing, model, response, QStringLiteral("The reply is not a JSON object"));

    boost::json::object answer = std::move(reply->get_object());
    if (response.status == 200 || response.status == 201) {
        // Awaited before the outcome is returned, so the caller resumes after the refresh has
        // finished. The outcome is stored whatever the refresh met.
        QCoro::Task<> refresh = refreshCache(kind, model, work);
        co_await std::move(refresh);
        co_return WriteOutcome::storedWith(response.status, std::move(response.body), std::move(answer));
    }
    const QString verb = creating ? QStringLiteral("create") : QStringLiteral("update");
    // The answer is copied into the logged value because the next statement still has to move it
    // into the outcome.
    api::log(QStringLiteral("❌ Failed to %1 %2: %3").arg(verb, model, json::textOf(boost::json::value(answer))));
    co_return WriteOutcome::refusedWith(response.status, std::move(response.body), std::move(answer));
}

} // namespace

// Posts to a path of the caller's choosing, and the caller also says which statuses mean stored,
// whether the reply must hold a record and whether the cache is refreshed. Inside this method
// `write` is that parameter, not the function above.
QCoro::Task<WriteOutcome> CrudApi::post(QString token, Post write)
{
    const session::Work work = session::Work::now();
    QUrl url(api::baseUrl() + write.path);
    url.setQuery(write.query);
    net::HttpRequest request("POST", url);
    request.bearer(token).jsonBody(write.body).header("Accept", "application/json").withTimeout(writeTimeout);
    net::HttpResponse response = co_await net::send(std::move(request));

    if (!response.hasStatus()) {
        api::log(QStringLiteral("❗ Error %1: %2").arg(write.path, response.errorText));
        WriteOutcome failed = WriteOutcome::notReachedFor(response.errorText, response.outcome == net::HttpResponse::Outcome::Timeout);
        failed.noReply = true;
        co_return failed;
    }
    QString error;
    std::optional<boost::json::value> reply = api::decode(response.body, &error);
    // Stays an empty object when the body is not a JSON object. The burst test below then rests on
    // the status alone, so a 429 with an HTML page is still recognised.
    boost::json::object answer;
    if (reply && reply->is_object())
        answer = std::move(reply->get_object());
    if (isRateLimited(response.status, boost::json::value(answer)))
        co_return WriteOutcome::refusedWith(response.status, std::move(response.body), std::move(answer), true);
    if (write.storedStatuses.contains(response.status)) {
        // A listed status is not enough: the body is judged as well, and an outcome that fails
        // this is logged and returned without a refresh.
        WriteOutcome outcome = write.readsRecord ? WriteOutcome::storedIfRecord(response.status, std::move(response.body))
                                                 : WriteOutcome::storedIfAnswered(response.status, std::move(response.body));
        if (!outcome.stored()) {
            api::log(QStringLiteral("❗ Error %1: %2").arg(write.path, outcome.message));
            co_return outcome;
        }
        if (write.refreshCache) {
            // The path takes the place of the model name, which the refresh uses just for its log
            // text.
            QCoro::Task<> refresh = refreshCache(Write::Edit, write.path, work);
            co_await std::move(refresh);
        }
        co_return outcome;
    }
    api::log(QStringLiteral("❌ %1 refused (%2): %3").arg(write.path).arg(response.status).arg(QString::fromUtf8(response.body)));
    // A page that is not JSON is kept in `body` (and the log); the user reads WriteOutcome::sentence().
    co_return WriteOutcome::refusedWith(response.status, std::move(response.body), std::move(answer));
}

QCoro::Task<WriteOutcome> CrudApi::create(QString token, QString model, RecordMap record)
{
    // Not a coroutine itself: the arguments are moved into the frame of write(), which outlives
    // this call.
    return write(Write::Create, std::move(token), std::move(model), QString(), std::move(record));
}

QCoro::Task<WriteOutcome> CrudApi::edit(QString token, QString model, QString id, RecordMap record)
{
    return write(Write::Edit, std::move(token), std::move(model), std::move(id), std::move(record));
}
