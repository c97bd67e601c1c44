#include "modules/logs/log_archive.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <zip.h>

#include <cstdlib>
#include <cstring>

namespace logs {

namespace {

QString zipError(zip_t* archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

} // namespace

ArchiveResult writeArchiveNow(const QString& zipPath, const QStringList& files)
{
    ArchiveResult result;
    // Read every file first, so that nothing is touched when none is left to pack.
    struct Entry {
        QString name;
        QByteArray bytes;
    };
    std::vector<Entry> entries;
    QSet<QString> names;
    for (const QString& path : files) {
        const QString name = QFileInfo(path).fileName();
        if (name.isEmpty() || names.contains(name))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue; // removed since it was chosen
        names.insert(name);
        entries.push_back({name, file.readAll()});
    }
    if (entries.empty()) {
        result.error = QStringLiteral("none of the files exists");
        return result;
    }

    QFile::remove(zipPath);
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        result.error = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return result;
    }
    for (const Entry& entry : entries) {
        // libzip takes the copy and frees it once the archive is written.
        void* copy = std::malloc(std::size_t(std::max<qsizetype>(entry.bytes.size(), 1)));
        if (!copy) {
            zip_discard(archive);
            result.error = QStringLiteral("out of memory");
            return result;
        }
        std::memcpy(copy, entry.bytes.constData(), std::size_t(entry.bytes.size()));
        zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(entry.bytes.size()), 1);
        if (!source) {
            std::free(copy);
            result.error = zipError(archive);
            zip_discard(archive);
            return result;
        }
        const QByteArray name = entry.name.toUtf8();
        if (zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            result.error = zipError(archive);
            zip_discard(archive);
            return result;
        }
        result.entries.append(entry.name);
    }
    if (zip_close(archive) < 0) {
        result.error = zipError(archive);
        zip_discard(archive);
        result.entries.clear();
        return result;
    }
    result.ok = true;
    return result;
}

QCoro::Task<ArchiveResult> writeArchive(QString zipPath, QStringList files)
{
    QFuture<ArchiveResult> writing = QtConcurrent::run(writeArchiveNow, zipPath, files);
    co_return co_await writing;
}

} // namespace logs
