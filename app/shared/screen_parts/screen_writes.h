#pragma once
// The one-file upload of the module screens' own endpoints ("upload-file" …); JSON posts go through
// CrudApi::post. It answers a WriteOutcome; the screen shows it and closes only on a stored one, keeping
// every input otherwise.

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
