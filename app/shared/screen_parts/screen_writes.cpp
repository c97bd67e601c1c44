/*
 * Uploads one file and sorts the result into a WriteOutcome: not reached, refused or stored.
 * uploadFile sets the time limits through limitUpload, and stopsSave, stoppedText and storedPath
 * then read the outcome for the caller. The idle time-out is shared by the whole module: it is
 * read when a request is prepared and again when the text of a stopped upload is made, so changing
 * it in between changes the seconds shown.
 */
#include "shared/screen_parts/screen_writes.h"

#include "Api/api_types.h"
#include "Api/rate_limit.h"
#include "Api/request_support.h"
#include "Api/api_request.h"
#include "Api/crud_api.h"
#include "Api/sync_cache.h"
#include "core/http.h"
#include "core/json.h"
#include "shared/local/hive_service.h"
#include "shared/screen_parts/record_values.h"

#include <QFileInfo>

namespace writes {

namespace {

QUrl addressOf(const QString& path, const QUrlQuery& query)
{
    // setQuery replaces a query that is already part of the path.
    QUrl url(api::baseUrl() + path);
    url.setQuery(query);
    return url;
}

bool isTimeout(const net::HttpResponse& response)
{
    return response.outcome == net::HttpResponse::Outcome::Timeout;
}

std::chrono::milliseconds idleTimeout{60'000};

// The stored file of a reply: an uploaded file as readStoredFile reads it, or an image's {"imageUrl": path, …}.
std::optional<boost::json::object> storedReply(const QByteArray& body)
{
    // "file" is tried before "imageUrl"; storedPath looks in the same order, so both settle on the
    // same entry.
    if (auto stored = readStoredFile(body))
        return stored;
    auto reply = json::parse(body);
    auto* object = reply ? reply->if_object() : nullptr;
    const auto* url = object ? object->if_contains("imageUrl") : nullptr;
    if (!url || !url->is_string() || url->get_string().empty())
        return std::nullopt;
    return std::move(*object);
}

} // namespace

std::chrono::milliseconds uploadIdleTimeout()
{
    return idleTimeout;
}

void setUploadIdleTimeout(std::chrono::milliseconds timeout)
{
    idleTimeout = timeout;
}

std::chrono::milliseconds uploadReplyTimeout()
{
    return CrudApi::writeTimeout;
}

void limitUpload(net::HttpRequest& request)
{
    request.withIdleTimeout(idleTimeout);
    // The wait for the reply is at least as long as the idle limit, so raising the idle limit
    // above the write time-out raises this one too.
    request.withReplyTimeout(std::max(idleTimeout, uploadReplyTimeout()));
}

bool stopsSave(const WriteOutcome& outcome)
{
    // A refusal by the server does not stop a save here, nor does a connection failure that was
    // neither a cancel nor a time-out.
    return outcome.notReached() && (outcome.cancelled || outcome.timedOut);
}

QString stoppedText(const WriteOutcome& outcome)
{
    // Cancelling is tested first, so a user who cancelled does not read about a time-out.
    if (outcome.cancelled)
        return QStringLiteral("Upload cancelled. Nothing was saved; everything you entered is still here.");
    // Repeats the maximum from limitUpload so that the text names the limit in force. Division
    // drops fractions: 60000 ms gives 60, and 500 ms would give 0, which is raised to 1.
    if (outcome.unanswered)
        return QStringLiteral("The server did not answer within %1 seconds of receiving the file. Nothing was saved; try again.")
            .arg(std::max<qint64>(1, std::max(idleTimeout, uploadReplyTimeout()).count() / 1000));
    return QStringLiteral("The upload stalled: the server took no data for %1 seconds. Nothing was saved; try again.")
        .arg(std::max<qint64>(1, idleTimeout.count() / 1000));
}

QCoro::Task<WriteOutcome> uploadFile(FileUpload upload, QString token)
{
    // Checked before a request is built; a folder fails the test as well as a missing path.
    if (!QFileInfo(upload.filePath).isFile()) {
        api::console(QStringLiteral("File does not exist: ") + upload.filePath);
        co_return WriteOutcome::notReachedFor(QStringLiteral("File does not exist: ") + upload.filePath);
    }
    // Without a slash this is -1, and the whole path becomes the file name sent.
    const qsizetype slash = upload.filePath.lastIndexOf(u'/');
    net::HttpRequest request("POST", addressOf(upload.path, {}));
    request.bearer(token);
    request.file({upload.field, upload.filePath, upload.filePath.mid(slash + 1), "application/octet-stream"});
    limitUpload(request);
    request.cancelledBy(upload.cancel);
    net::HttpResponse response = co_await net::send(std::move(request));

    // No status means no HTTP answer. The flags copied here are what stopsSave and stoppedText
    // decide on, and noReply sets this case apart from the reply without a stored file further
    // down.
    if (!response.hasStatus()) {
        api::log(QStringLiteral("❗ Error %1: %2").arg(upload.path, response.errorText));
        WriteOutcome failed = WriteOutcome::notReachedFor(response.errorText, isTimeout(response));
        failed.cancelled = response.cancelled;
        failed.unanswered = response.unanswered;
        failed.noReply = true;
        co_return failed;
    }
    // Stays empty when the body is not a JSON object, so the checks below can use it without a
    // test.
    boost::json::object replyObject;
    if (auto reply = response.json(); reply && reply->is_object())
        replyObject = std::move(reply->get_object());
    // Comes before the stored statuses, so a rate-limited reply is reported as refused even if its
    // status is among them.
    if (isRateLimited(response.status, replyObject))
        co_return WriteOutcome::refusedWith(response.status, std::move(response.body), std::move(replyObject), true);
    // An accepted status is not enough: the reply must also name the stored file. Otherwise the
    // outcome is not reached, without a time-out, and keeps the status and body.
    if (upload.storedStatuses.contains(response.status)) {
        if (auto stored = storedReply(response.body))
            co_return WriteOutcome::storedWith(response.status, std::move(response.body), std::move(*stored));
        api::log(QStringLiteral("❗ Error %1: the reply holds no stored file: %2").arg(upload.path, QString::fromUtf8(response.body)));
        co_return WriteOutcome::notReachedFor(QStringLiteral("The reply holds no stored file"), false, response.status,
                                              std::move(response.body));
    }
    // The body is logged before the return below moves it into the outcome.
    api::log(QStringLiteral("❌ %1 refused (%2): %3").arg(upload.path).arg(response.status).arg(QString::fromUtf8(response.body)));
    // A page that is not JSON is kept in `body` (and the log); the user reads WriteOutcome::sentence().
    co_return WriteOutcome::refusedWith(response.status, std::move(response.body), std::move(replyObject));
}

QString storedPath(const WriteOutcome& outcome)
{
    // Gives an empty path for an outcome that is not stored, and also when the entry found is not
    // a text.
    if (!outcome.stored())
        return {};
    const auto* file = outcome.reply.if_contains("file");
    if (!file)
        file = outcome.reply.if_contains("imageUrl");
    return file && file->is_string() ? json::textOf(*file) : QString();
}

} // namespace writes
