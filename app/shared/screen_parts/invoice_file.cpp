/*
 * Fetches a PDF over HTTP and leaves it in the temporary folder. The reply passes through a status
 * check, then either the raw route or the JSON and Base64 route; both routes end in written(),
 * which tests the leading bytes and saves under a name from storedName(). A step that cannot go on
 * returns early, and the kind of the Download tells the caller which outcome it was.
 */
#include "shared/screen_parts/invoice_file.h"

#include "Api/request_support.h"
#include "core/http.h"
#include "core/json.h"

#include <QDir>
#include <QSaveFile>

namespace invoicefiles {

QString temporaryFolder()
{
    return temporaryFolderOverride ? temporaryFolderOverride() : QDir::tempPath();
}

QString safeFilePart(const QString& id)
{
    // Cut to 100 characters first; replacement is then one for one, so the length stays.
    // isLetterOrNumber accepts letters of other scripts, hence the extra test for ASCII: "INV 7/ä"
    // becomes "INV_7__".
    QString out = id.left(100);
    for (QChar& c : out)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_')
            c = u'_';
    return out;
}

QString storedName(const QString& fileName)
{
    // lastIndexOf gives -1 for a missing separator, so without one the cut starts at 0 and keeps
    // the whole name.
    const qsizetype cut = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    QString name = fileName.mid(cut + 1);
    // "x/" leaves an empty name, and "." or ".." would mean a folder; these become "invoice.pdf".
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("invoice");
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name += QStringLiteral(".pdf");
    return name;
}

QCoro::Task<Download> download(QString invoiceId, QString token)
{
    return download(Source{.endpoint = QStringLiteral("downloadCustomerInvoice"), .fallbackName = QString()}, std::move(invoiceId),
                    std::move(token));
}

namespace {

Download written(const QByteArray& bytes, const QString& name)
{
    Download out;
    // A new Download starts as Failed, so the early returns here and in download() set just the
    // error.
    if (!bytes.startsWith("%PDF-")) {
        out.error = QStringLiteral("the file is not a PDF document");
        return out;
    }
    const QString path = QDir(temporaryFolder()).filePath(name);
    // QSaveFile puts the target in place at commit(), so a failed or short write leaves an earlier
    // file of that name as it was.
    QSaveFile saved(path);
    if (!saved.open(QIODevice::WriteOnly) || saved.write(bytes) != bytes.size() || !saved.commit()) {
        out.error = QStringLiteral("could not write ") + path;
        return out;
    }
    out.kind = Download::Kind::Saved;
    out.path = path;
    return out;
}

} // namespace

QCoro::Task<Download> download(Source source, QString id, QString token)
{
    net::HttpRequest request("GET", api::address(source.endpoint, {{QStringLiteral("id"), id}}));
    request.bearer(token).withTimeout(timeout);
    const net::HttpResponse response = co_await net::send(std::move(request));
    Download out;
    if (!response.hasStatus()) {
        out.error = response.errorText;
        co_return out;
    }
    if (response.status != 200) {
        out.kind = Download::Kind::Refused;
        out.status = response.status;
        out.body = response.body;
        co_return out;
    }
    // Trimming serves the test alone: a JSON reply after blanks still counts as JSON, and the raw
    // bytes are passed on untrimmed.
    if (source.rawAccepted && !response.body.trimmed().startsWith('{'))
        co_return written(response.body, storedName(source.fallbackName));
    const auto reply = response.json();
    const auto* object = reply ? reply->if_object() : nullptr;
    if (!object) {
        out.error = QStringLiteral("the reply is not a JSON object");
        co_return out;
    }
    const auto* file = object->if_contains("file");
    if (!file || file->is_null()) {
        out.kind = Download::Kind::NoFile;
        co_return out;
    }
    if (!file->is_string()) {
        out.error = QStringLiteral("\"file\" is not a text");
        co_return out;
    }
    // Without the abort option Qt skips invalid characters and would hand back damaged bytes as a
    // success.
    const auto decoding = QByteArray::fromBase64Encoding(QByteArray::fromStdString(std::string(file->get_string())),
                                                         QByteArray::AbortOnBase64DecodingErrors);
    if (!decoding) {
        out.error = QStringLiteral("\"file\" is not Base64");
        co_return out;
    }
    const auto* name = object->if_contains("file_name");
    const bool named = name && !name->is_null() && !json::textOf(*name).isEmpty();
    co_return written(*decoding, storedName(named ? json::textOf(*name) : source.fallbackName));
}

} // namespace invoicefiles
