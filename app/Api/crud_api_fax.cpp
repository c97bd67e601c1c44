// The fax forms' calls (numbers, new conversations and messages, the two uploads) and the schedule read.

#include "Api/crud_api.h"

#include "Api/api_request.h"
#include "Api/request_support.h"
#include "shared/screen_parts/screen_writes.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Lets two calls share one reader while each keeps its own wording in the log.
struct ReadTexts {
    QString otherStatus; // followed by the reply body
    QString timeout;
    QString noConnection;
    QString exception; // followed by the error
};

// Takes its arguments by value: the callers return the task without awaiting it, so the coroutine
// has to own the request and the texts once their locals are gone.
QCoro::Task<RecordMap> read(net::HttpRequest request, ReadTexts texts)
{
    // Set here for both calls, which is why getSchedule builds its request without a timeout.
    request.withTimeout(CrudApi::faxScheduleTimeout);
    const net::HttpResponse response = co_await net::send(std::move(request));
    const RecordMap empty{{"data", boost::json::array()}};
    // Carries a "statusCode", which the other empty answer lacks, so a caller can tell an
    // unreachable server from one whose reply was unusable.
    const RecordMap unreachable{{"statusCode", 400}, {"data", boost::json::array()}};
    switch (response.outcome) {
    case net::HttpResponse::Outcome::Timeout:
        api::log(texts.timeout);
        co_return unreachable;
    case net::HttpResponse::Outcome::NoConnection:
        api::log(texts.noConnection);
        co_return unreachable;
    case net::HttpResponse::Outcome::OtherError:
        api::log(texts.exception + response.errorText);
        co_return empty;
    case net::HttpResponse::Outcome::Status:
        break;
    }
    if (response.status != 200) {
        api::log(texts.otherStatus + QString::fromUtf8(response.body));
        co_return empty;
    }
    QString error;
    // The error text matters only when nothing was decoded; valid JSON that is not an object gets
    // a fixed text below.
    auto reply = api::decode(response.body, &error);
    if (reply && reply->is_object())
        co_return std::move(reply->get_object());
    api::log(texts.exception + (reply ? QStringLiteral("The reply is not a JSON object") : error));
    co_return empty;
}

struct SendTexts {
    QString refused;
    QString noConnection;
    bool noConnectionNamesError; // the error follows the no-connection text
    QString exception;           // followed by the error
};

// The outcome is settled by api::outcomeOf before the switch, which does nothing but log. Changing
// a branch therefore changes the log, not what the form is told.
QCoro::Task<WriteOutcome> send(QString endpoint, RecordMap body, QString token, SendTexts texts)
{
    const net::HttpResponse response = co_await net::send(api::post(endpoint, token, body, std::nullopt));
    WriteOutcome outcome = api::outcomeOf(response);
    switch (response.outcome) {
    case net::HttpResponse::Outcome::Status:
        // Logs the text alone, without the reply body; what the caller learns of the refusal is in
        // the outcome.
        if (response.status != 200)
            api::log(texts.refused);
        break;
    case net::HttpResponse::Outcome::NoConnection:
        api::log(texts.noConnectionNamesError ? texts.noConnection + response.errorText : texts.noConnection);
        break;
    case net::HttpResponse::Outcome::Timeout:
    case net::HttpResponse::Outcome::OtherError:
        api::log(texts.exception + response.errorText);
        break;
    }
    co_return outcome;
}

// The part's file name: the last element of the path, so no name can point the server at a folder.
QString uploadName(const QString& path)
{
    // The later of the two separators counts. For "a/b.pdf" they are found at 1 and -1, so the
    // name starts at 2: "b.pdf". With no separator both are -1 and the name starts at 0, the whole
    // path.
    QString name = path.mid(std::max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
    // The name ends up in a header line of the form part, which a line break would cut in two.
    name.remove(QRegularExpression(QStringLiteral("[\\r\\n\\x00]")));
    return name;
}

// Posts a local file as the `part` of a form to `endpoint`; none (logged) when there is no such file.
QCoro::Task<std::optional<net::HttpResponse>> upload(QString endpoint, const char* part, QString path, QString token,
                                                     net::CancelHandle cancel)
{
    // A folder fails this test as well as a missing path. The empty answer means that nothing was
    // sent, as opposed to a response that reports a failure.
    if (!QFileInfo(path).isFile()) {
        api::log(QStringLiteral("❌ File does not exist: ") + path);
        co_return std::nullopt;
    }
    net::HttpRequest request("POST", api::address(endpoint));
    request.bearer(token).file({part, path, uploadName(path), "application/octet-stream"});
    writes::limitUpload(request); // a stalled upload ends; a slow one goes on
    request.cancelledBy(std::move(cancel));
    co_return co_await net::send(std::move(request));
}

// A cancelled, stalled or unanswered upload's outcome; none for any other.
std::optional<WriteOutcome> stoppedBy(const net::HttpResponse& response)
{
    // A lost connection is neither cancelled nor timed out, so it gives none and the caller
    // reports it as an ordinary failure.
    if (!response.cancelled && response.outcome != net::HttpResponse::Outcome::Timeout)
        return std::nullopt;
    // Cancelling takes precedence: a response that is both cancelled and unanswered becomes
    // cancelled = true and unanswered = false. A time-out after the whole file was sent gives the
    // reverse.
    WriteOutcome outcome = WriteOutcome::notReachedFor(response.errorText, !response.cancelled);
    outcome.cancelled = response.cancelled;
    // The whole file went and no answer came: the server may hold it, which a stall rules out.
    outcome.unanswered = !response.cancelled && response.unanswered;
    return outcome;
}

} // namespace

QCoro::Task<RecordMap> CrudApi::getFaxOptions(QString token)
{
    net::HttpRequest request("GET", api::address(QStringLiteral("getPhones")));
    request.bearer(token).header("Content-Type", "application/json");
    return read(std::move(request),
                {QStringLiteral("❌ Failed to fetch fax options: "),
                 QStringLiteral("getFaxOptions : Timeout: Server took too long to respond"),
                 QStringLiteral("getFaxOptions : No internet connection"), QStringLiteral("❗ Exception while fetching fax options: ")});
}

QCoro::Task<RecordMap> CrudApi::getSchedule(RecordMap body, QString token)
{
    return read(api::post(QStringLiteral("getSchedule"), token, body, std::nullopt),
                {QStringLiteral("❌ getSchedule failed: "), QStringLiteral("getSchedule : Timeout: Server took too long to respond"),
                 QStringLiteral("getSchedule : No internet connection"), QStringLiteral("❗ getSchedule exception: ")});
}

QCoro::Task<WriteOutcome> CrudApi::newFax(RecordMap body, QString token)
{
    // With `true` the connection error is appended to the text, which ends in a colon for that
    // purpose.
    return send(QStringLiteral("newFax"), std::move(body), std::move(token),
                {QStringLiteral("❌ New Fax is not added"), QStringLiteral("❗ Error while adding new fax: "), true,
                 QStringLiteral("❗ Error while adding new fax: ")});
}

QCoro::Task<WriteOutcome> CrudApi::newFaxMessage(RecordMap body, QString token)
{
    // With `false` the no-connection text is logged by itself, as it is a complete sentence.
    return send(QStringLiteral("newFaxMsg"), std::move(body), std::move(token),
                {QStringLiteral("❌ New Fax Message is not added"), QStringLiteral("❗ No internet connection"), false,
                 QStringLiteral("❗ Error while adding new fax message: ")});
}

QCoro::Task<QString> CrudApi::uploadFaxFile(QString filePath, QString token)
{
    // Runs the same upload with an empty cancel handle and keeps only the path, so a time-out and
    // a refusal both come out as an empty text here.
    auto uploading = uploadFaxDocument(std::move(filePath), std::move(token), {});
    co_return (co_await uploading).path;
}

QCoro::Task<CrudApi::FaxUpload> CrudApi::uploadFaxDocument(QString filePath, QString token, net::CancelHandle cancel)
{
    // The path is copied because the failure log below still needs it, while the token is moved
    // since it has no further use.
    auto uploading = upload(QStringLiteral("uploadFaxFile"), "file", filePath, std::move(token), std::move(cancel));
    const std::optional<net::HttpResponse> response = co_await std::move(uploading);
    if (!response)
        co_return FaxUpload{};
    if (!response->hasStatus()) {
        api::log(QStringLiteral("❗ Exception during file upload: ") + response->errorText);
        // The path is empty for each of these ends; `stopped` is set only for a cancelled or
        // timed-out upload, so without a connection both members are empty.
        co_return FaxUpload{{}, stoppedBy(*response)};
    }
    const QString text = QString::fromUtf8(response->body);
    if (response->status != 200) {
        // The three values go into one arg call, which replaces the markers in a single pass: a
        // "%2" inside the file path or the reply stays as it is. Chained calls would replace it.
        api::log(QStringLiteral("❌ Upload failed: %1. Status: %2, Response: %3").arg(filePath, QString::number(response->status), text));
        co_return FaxUpload{};
    }
    // With status 200 the reply may take several forms. A body that is not JSON is itself the
    // path, trimmed; an object with a text "path" gives that text; an object whose "path" is not
    // text gives the whole body; any other JSON is turned into text.
    const auto reply = json::parse(response->body);
    if (!reply)
        co_return FaxUpload{text.trimmed()};
    if (const auto* object = reply->if_object(); object && object->contains("path")) {
        if (const auto path = json::string(*object, "path"))
            co_return FaxUpload{*path};
        co_return FaxUpload{text.trimmed()};
    }
    co_return FaxUpload{json::textOf(*reply)};
}

QCoro::Task<CrudApi::PdfConversion> CrudApi::convertImagesToPdf(QString imagePath, QString token, net::CancelHandle cancel)
{
    auto uploading = upload(QStringLiteral("convertImagesToPdf"), "image", imagePath, std::move(token), std::move(cancel));
    const std::optional<net::HttpResponse> response = co_await std::move(uploading);
    if (!response)
        co_return PdfConversion{};
    // The error is set for each reply without a status, and `stopped` is added only when the
    // upload was cancelled or timed out. Nothing is logged here, as the caller reports the error.
    if (!response->hasStatus())
        co_return PdfConversion{{}, response->errorText, stoppedBy(*response)};
    const QString text = QString::fromUtf8(response->body);
    if (response->status != 200) {
        api::log(QStringLiteral("❌ Failed to upload image: %1. Status code: %2. Response: %3")
                     .arg(imagePath, QString::number(response->status), text));
        // Logged above and answered with neither address nor error, the same as a missing file, so
        // the caller sees an empty list and no text to show.
        co_return PdfConversion{};
    }
    QString error;
    const auto reply = api::decode(response->body, &error);
    if (!reply)
        co_return PdfConversion{{}, error};
    const auto* object = reply->if_object();
    if (!object)
        co_return PdfConversion{{}, QStringLiteral("The reply is not a JSON object")};
    const auto* address = object->if_contains("imageUrl");
    // Gives a list holding one empty text, not an empty list: the conversion was answered but
    // named no address. A caller that checks only the length of the list would take it for a
    // result.
    if (!address || address->is_null())
        co_return PdfConversion{{QString()}, std::nullopt};
    // A number or an object here is an error for the caller to report, unlike null, which counts
    // as no address.
    if (!address->is_string())
        co_return PdfConversion{{}, QStringLiteral("\"imageUrl\" is not text")};
    co_return PdfConversion{{json::textOf(*address)}, std::nullopt};
}
