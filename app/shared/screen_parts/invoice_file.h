#pragma once
// An invoice as a PDF file: GET "downloadCustomerInvoice?id=<id>" with the bearer token; a 200 reply
// {"file": Base64, "file_name": …} is written into the temporary folder under the base name of
// "file_name" (after the last "/" or "\"; ".pdf" added when missing), replacing a file of that name.
// Bytes that are not a PDF document, bad Base64, a reply that is not JSON and a file that cannot be
// written are failures; nothing outside the temporary folder is ever written. The screens show the
// outcome in their own words and open the file in the PDF viewer.

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace invoicefiles {

struct Download {
    enum class Kind {
        Saved,   // `path` holds the written file
        NoFile,  // a 200 reply without "file"
        Refused, // another status: `status` and `body` as they came
        Failed,  // no usable reply, not a PDF, or the file could not be written: `error` says why
    };
    Kind kind = Kind::Failed;
    QString path;
    int status = 0;
    QByteArray body;
    QString error;
};

QCoro::Task<Download> download(QString invoiceId, QString token);

// Another endpoint of the same kind ("downloadQuote"): GET "<endpoint>?id=<id>". With `rawAccepted` a
// 200 body that does not begin with "{" is taken as the PDF bytes themselves. The file is named after the
// reply's "file_name" (as storedName makes it) or, without one, `fallbackName`.
struct Source {
    QString endpoint;
    QString fallbackName;
    bool rawAccepted = false;
};
QCoro::Task<Download> download(Source source, QString id, QString token);

// An id as part of a file name: letters, digits, "-" and "_" kept, anything else "_".
QString safeFilePart(const QString& id);

// The name the file is stored under: "invoices/INV-0042.pdf" -> "INV-0042.pdf", "a\\b" -> "b.pdf".
QString storedName(const QString& fileName);

// The folder files are written to (the system's temporary folder unless a test sets one).
QString temporaryFolder();
inline std::function<QString()> temporaryFolderOverride;

// Time-out of the download; tests shorten it.
inline std::chrono::milliseconds timeout{60'000};

} // namespace invoicefiles
