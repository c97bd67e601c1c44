#pragma once
// The one-file upload of the module screens' own endpoints ("upload-file" …); JSON posts go through
// CrudApi::post. It answers a WriteOutcome; the screen shows it and closes only on a stored one, keeping
// every input otherwise.

#include "Api/write_outcome.h"
#include "core/http.h"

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

struct FileUpload {
    QString path = QStringLiteral("upload-file");
    QString field = QStringLiteral("file");
    QString filePath; // the local file, streamed
    QList<int> storedStatuses{200};
    net::CancelHandle cancel; // a Cancel of the form's progress dialog
};

// How long an upload may go without a byte moving either way before it counts as stalled (default one
// minute). There is no limit on the whole upload: a large file on a slow line still goes through.
std::chrono::milliseconds uploadIdleTimeout();
void setUploadIdleTimeout(std::chrono::milliseconds timeout); // tests shorten it
// Once the whole body is sent, the server may take the ordinary reply time-out of a write
// (CrudApi::writeTimeout) to begin its answer: storing a large file is not a stall.
std::chrono::milliseconds uploadReplyTimeout();
// Puts both limits on an upload request.
void limitUpload(net::HttpRequest& request);

// Multipart POST of one file part (file name: the path after its last "/", content type
// application/octet-stream) with only "Authorization" set, ended when it stalls (uploadIdleTimeout) or is
// cancelled. Stored answers carry the stored file in `reply`: as readStoredFile reads it ({"file": path,
// …}), or an image's {"imageUrl": path, …}; a stored status whose body holds no stored file, a missing
// file, a stall (timedOut), no answer once the body had gone (timedOut and unanswered), a cancel
// (cancelled), no connection and other errors are not reached; another status is refused.
QCoro::Task<WriteOutcome> uploadFile(FileUpload upload, QString token);

// Whether the outcome ends a whole save: the user cancelled, or the upload stalled.
bool stopsSave(const WriteOutcome& outcome);
// What the form says when an upload ended its save that way.
QString stoppedText(const WriteOutcome& outcome);

// The stored path of an upload's outcome ("file", else "imageUrl"); empty when none.
QString storedPath(const WriteOutcome& outcome);

} // namespace writes
