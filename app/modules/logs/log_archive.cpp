#include "modules/logs/log_archive.h"

#include "zip_library.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <zip.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <type_traits>
#include <vector>

namespace logs {

namespace {

// libzip is loaded on the first export, not with the program: it brings the crypto library with it,
// and nothing else of the program needs either. It is loaded by the name of the library the build
// found, whatever its major version.
struct Zip {
    decltype(&::zip_open) open = nullptr;
    decltype(&::zip_error_init_with_code) errorInitWithCode = nullptr;
    decltype(&::zip_error_strerror) errorText = nullptr;
    decltype(&::zip_error_fini) errorFini = nullptr;
    decltype(&::zip_strerror) strerror = nullptr;
    decltype(&::zip_discard) discard = nullptr;
    decltype(&::zip_source_buffer) sourceBuffer = nullptr;
    decltype(&::zip_source_filep) sourceFile = nullptr;
    decltype(&::zip_source_free) sourceFree = nullptr;
    decltype(&::zip_file_add) fileAdd = nullptr;
    decltype(&::zip_close) close = nullptr;
    QString loadError; // empty when every function is there
};

const Zip& zip()
{
    static const Zip loaded = [] {
        Zip z;
        QLibrary library(QStringLiteral(QUENRIDGE_ZIP_LIBRARY));
        if (!library.load()) {
            z.loadError = library.errorString();
            return z;
        }
        bool complete = true;
        auto bind = [&](auto& function, const char* symbol) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(symbol));
            complete = complete && function;
        };
        bind(z.open, "zip_open");
        bind(z.errorInitWithCode, "zip_error_init_with_code");
        bind(z.errorText, "zip_error_strerror");
        bind(z.errorFini, "zip_error_fini");
        bind(z.strerror, "zip_strerror");
        bind(z.discard, "zip_discard");
        bind(z.sourceBuffer, "zip_source_buffer");
        bind(z.sourceFile, "zip_source_filep");
        bind(z.sourceFree, "zip_source_free");
        bind(z.fileAdd, "zip_file_add");
        bind(z.close, "zip_close");
        if (!complete)
            z.loadError = QStringLiteral("the ZIP library lacks a function this program uses");
        return z; // the library stays loaded for the rest of the process
    }();
    return loaded;
}

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePointer = std::unique_ptr<std::FILE, CloseFile>;

QString zipError(zip_t* archive)
{
    return QString::fromUtf8(zip().strerror(archive));
}

} // namespace

ArchiveResult writeArchiveNow(const QString& zipPath, const QStringList& files)
{
    ArchiveResult result;
    // Open every file first, so that nothing is touched when none is left to pack. Each entry holds the
    // file as long as it was then: libzip reads it from the open file, piece by piece, while the archive
    // is written, so the memory an export takes does not grow with the files chosen. An open file is
    // read to the end even when it is deleted meanwhile.
    struct Entry {
        QString name;
        FilePointer file;
        zip_uint64_t size = 0;
    };
    std::vector<Entry> entries;
    QSet<QString> names;
    for (const QString& path : files) {
        const QString name = QFileInfo(path).fileName();
        if (name.isEmpty() || names.contains(name))
            continue;
        FilePointer file(std::fopen(QFile::encodeName(path).constData(), "rb"));
        struct stat status { };
        if (!file || ::fstat(::fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode))
            continue; // removed since it was chosen
        names.insert(name);
        entries.push_back({name, std::move(file), zip_uint64_t(status.st_size)});
    }
    if (entries.empty()) {
        result.error = QStringLiteral("none of the files exists");
        return result;
    }

    const Zip& z = zip();
    if (!z.loadError.isEmpty()) {
        result.error = QStringLiteral("ZIP files cannot be written: %1").arg(z.loadError);
        return result;
    }
    QFile::remove(zipPath);
    int code = 0;
    zip_t* archive = z.open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t error;
        z.errorInitWithCode(&error, code);
        result.error = QString::fromUtf8(z.errorText(&error));
        z.errorFini(&error);
        return result;
    }
    for (Entry& entry : entries) {
        // An empty file is an empty entry (a length of 0 would read the file to whatever end it has then).
        // Otherwise libzip owns the open file from here and closes it once the archive is written.
        zip_source_t* source = entry.size == 0 ? z.sourceBuffer(archive, nullptr, 0, 0)
                                               : z.sourceFile(archive, entry.file.get(), 0, zip_int64_t(entry.size));
        if (!source) {
            result.error = zipError(archive);
            z.discard(archive);
            return result;
        }
        if (entry.size != 0)
            (void)entry.file.release();
        const QByteArray name = entry.name.toUtf8();
        if (z.fileAdd(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            z.sourceFree(source);
            result.error = zipError(archive);
            z.discard(archive);
            return result;
        }
        result.entries.append(entry.name);
    }
    if (z.close(archive) < 0) {
        result.error = zipError(archive);
        z.discard(archive);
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
