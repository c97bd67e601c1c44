#pragma once
// Writes a ZIP archive of log files: one entry per file, named by the file's name, holding the whole
// file as long as it was when the export started (lines written to it since are left out). Files that
// no longer exist, and a second file of the same name, are passed over. The files are read from disk
// while the archive is written, not held in memory. Runs on a worker thread; the archive is completely
// written when the task ends.

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace logs {

struct ArchiveResult {
    bool ok = false;
    QStringList entries; // the entry names, in order
    QString error;       // without ok
};

// Replaces an archive already at `zipPath`. An archive without a single entry is not written: that
// is reported as a failure.
QCoro::Task<ArchiveResult> writeArchive(QString zipPath, QStringList files);

// The same, on the calling thread.
ArchiveResult writeArchiveNow(const QString& zipPath, const QStringList& files);

} // namespace logs
