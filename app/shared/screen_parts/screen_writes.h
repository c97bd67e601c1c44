#pragma once
// The two writes of the module screens' own endpoints: a JSON post ("addNote", "editNote",
// "sendMessageFromApp", the body-only "edit" …) and a one-file upload ("upload-file" …). Both answer a
// WriteOutcome; the screen shows it and closes only on a stored one, keeping every input otherwise.

#include "Api/write_outcome.h"

#include <boost/json/object.hpp>

#include <QList>
#include <QString>
#include <QUrlQuery>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace net {
struct HttpResponse;
}

namespace writes {

struct JsonWrite {
    QString path;                 // under the API base: "addNote"
    QUrlQuery query;              // "id=12"
    boost::json::object body;
    QList<int> storedStatuses{200}; // the statuses that mean stored
    bool refreshCache = false;    // after a stored write, bring the cached pages up to date (a failure is logged)
};

// To be removed: forms write through CrudApi::post (FormScreen). Forwards to it, so it judges by status.
QCoro::Task<WriteOutcome> postJson(JsonWrite write, QString token);

// How postJson judges a JSON reply; for other writes that answer JSON objects. `what` names the call in
// the log.
WriteOutcome judgeJsonReply(net::HttpResponse response, const QList<int>& storedStatuses, const QString& what);

// Time-out of postJson; tests shorten it.
inline std::chrono::milliseconds jsonWriteTimeout{60'000};

struct FileUpload {
    QString path = QStringLiteral("upload-file");
    QString field = QStringLiteral("file");
    QString filePath;             // the local file, streamed
    QList<int> storedStatuses{200};
};

// Multipart POST of one file part (file name: the path after its last "/", content type
// application/octet-stream) with only "Authorization" set and no time-out. Stored answers carry the
// stored file as readStoredFile reads it in `reply` ({"file": path, …}); a stored status whose body holds
// no stored file, a missing file, no connection and other errors are not reached; another status is
// refused.
QCoro::Task<WriteOutcome> uploadFile(FileUpload upload, QString token);

// The stored path of an upload's outcome; empty when none.
QString storedPath(const WriteOutcome& outcome);

} // namespace writes
