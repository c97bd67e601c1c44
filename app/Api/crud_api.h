#pragma once
// The generic server calls of the module screens, all static. Every call builds its address from the
// preference "link" at the call and answers its failures as values; none throws.

#include "Api/api_types.h"
#include "Api/write_outcome.h"
#include "core/http.h"
#include "core/session_work.h"

#include <qcoro/qcorotask.h>

#include <chrono>

// For the generic write, fax and schedule calls.
#include <QList>
#include <QStringList>
#include <QUrlQuery>

#include <optional>

class CrudApi {
public:
    // ---- Module cache reads ---------------------------------------------------------------------

    // One page of rows under `dataKey`: from the cache when it holds the page, without a request;
    // otherwise the page is registered, brought in by the change-log synchroniser or, failing that, by
    // a list fetch with `query` (a ListQuery map), and read back from the cache (the rows as fetched
    // only when the file refused them). Stores nothing once the session of `work` has ended.
    static QCoro::Task<ApiResult> getData(QString dataKey, RecordMap query, QString token, session::Work work);
    // Whether the cache holds the key.
    static QCoro::Task<bool> useCache(QString dataKey);
    // A cached key being read, a page or an entry that is none (a reply stored as received), is put back
    // into the registry when it is not there (a refetch the server refused took it out), so that later
    // syncs refetch it again. No request; not waited for.
    static void keepRegistered(const QString& dataKey, session::Work work);
    // The list fetch: stores the reply under `dataKey`, registers the key and answers the reply with
    // "statusCode" 200 added; on failure an ApiResult map with 300 or 400.
    static QCoro::Task<RecordMap> index(RecordMap query, QString dataKey, QString token, session::Work work);
    // Asks the server which of the module maps changed, fetches those pages, stores them and registers
    // their keys (duplicates of the registry removed).
    static QCoro::Task<> loadModulesData(boost::json::array modules, session::Work work);
    // "isModulesUpdated": the module maps whose pages changed, or [{"statusCode", "dataKey": ""}].
    static QCoro::Task<boost::json::array> getChangedModules(boost::json::array modules);
    // "getModulesData": [{"dataKey", "data", "lastUpdated"}], or [{"statusCode", "dataKey": "", "data": [],
    // "eTag": ""}].
    static QCoro::Task<boost::json::array> getDataModules(boost::json::array modules);

    // Time-out of "fetchData", "isModulesUpdated" and "getModulesData"; tests shorten it.
    static inline std::chrono::milliseconds cacheTimeout{60'000};

    // ---- Generic create and edit, fax and schedule calls (crud_api_write.cpp, crud_api_fax.cpp) ---

    // POST the record to "create?model=<model>" or "edit?model=<model>&id=<id>". A stored record (200
    // or 201) refreshes the cached pages of the registry: a create through "isModulesUpdated", an edit
    // through the change log; a failed refresh is logged and the record still counts as stored. Shows
    // nothing: the caller shows the outcome (ui::showWriteOutcome). Refusals and failures are logged.
    static QCoro::Task<WriteOutcome> create(QString token, QString model, RecordMap record);
    static QCoro::Task<WriteOutcome> edit(QString token, QString model, QString id, RecordMap record);
    // Time-out of create and edit: a silent server is not reached, so a form's progress ends; tests
    // shorten it.
    static inline std::chrono::milliseconds writeTimeout{60'000};

    // A write to an endpoint of its own ("addNote", "editNote", "sendMessageFromApp", the body-only
    // "edit" …).
    struct Post {
        QString path;    // under the API base: "addNote"
        QUrlQuery query; // "id=12"
        boost::json::object body;
        QList<int> storedStatuses{200}; // the statuses that mean stored
        bool refreshCache = false;      // after a stored write, bring the cached pages up to date (a failure is logged)
        // The caller reads the stored record from the reply (an edit taking the values stored, a create
        // its new id): only a JSON object, or nothing, is then the answer. Otherwise the write is judged
        // by its status, and any JSON answer is one.
        bool readsRecord = false;
    };
    // POST the body as JSON with "Authorization: Bearer <token>" and "Accept: application/json", time-out
    // writeTimeout. Judged by status: a refused burst (429, or "Too Many Attempts" in the reply) is refused;
    // a stored status is stored when the body is JSON of any kind or empty (only a JSON object or empty
    // with `readsRecord`), and not reached with any other body (a page that is not the server's answer);
    // any other status is refused ("message" and "errors" of a JSON object reply; WriteOutcome::sentence
    // says it in words). No status (time-out, no connection) is not reached. Failures are logged.
    static QCoro::Task<WriteOutcome> post(QString token, Post write);

    // "getPhones" and "getSchedule": the decoded reply object; {"data": []} on another status or a bad
    // reply, {"statusCode": 400, "data": []} after a time-out or without a connection. Failures are logged.
    static QCoro::Task<RecordMap> getFaxOptions(QString token);
    static QCoro::Task<RecordMap> getSchedule(RecordMap body, QString token);
    // "newFax" and "newFaxMsg": stored on 200 with any JSON answer or no body; every other outcome is logged too.
    static QCoro::Task<WriteOutcome> newFax(RecordMap body, QString token);
    static QCoro::Task<WriteOutcome> newFaxMessage(RecordMap body, QString token);
    // Uploads a document to fax; the stored path, "" on any failure (logged).
    static QCoro::Task<QString> uploadFaxFile(QString filePath, QString token);
    // The same, ended when it stalls (writes::uploadIdleTimeout) or `cancel` is cancelled; such an end
    // is kept in `stopped`.
    struct FaxUpload {
        QString path;
        std::optional<WriteOutcome> stopped;
    };
    static QCoro::Task<FaxUpload> uploadFaxDocument(QString filePath, QString token, net::CancelHandle cancel);

    // The result of an image-to-document upload: the stored document's address (one text), nothing after
    // a missing file or another status (logged), or the error the caller reports itself.
    struct PdfConversion {
        QStringList addresses;
        std::optional<QString> error;
        std::optional<WriteOutcome> stopped; // cancelled or stalled, with the error set too
    };
    static QCoro::Task<PdfConversion> convertImagesToPdf(QString imagePath, QString token, net::CancelHandle cancel = {});

    // Time-out of "getPhones" and "getSchedule"; tests shorten it.
    static inline std::chrono::milliseconds faxScheduleTimeout{60'000};
};
