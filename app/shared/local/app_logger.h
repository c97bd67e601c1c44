#pragma once
// The file logger: one line per message, "<local ISO time>: <message>", appended to
// <documents>/logs/<yyyy-MM-dd>_<n>.txt. A new file is chosen at start and when the current one has
// reached the size limit. Its settings are read once from the document store at the first use.
// Files are written on a background thread, in the order the lines were logged.

#include <QString>

#include <qcoro/qcorotask.h>

class AppLogger {
public:
    // Keys of the settings in the document store, and their values when missing.
    static constexpr const char* maxFileSizeKey = "maxFileSizeMB";
    static constexpr const char* retentionDaysKey = "retentionDays";
    static constexpr const char* autoCleanKey = "autoClean";
    static constexpr int defaultMaxFileSizeMB = 5;
    static constexpr int defaultRetentionDays = 3;
    static constexpr bool defaultAutoClean = false;

    struct ReadResult {
        bool ok = false;
        QString text;  // with ok
        QString error; // without ok
    };

    // Creates the log folder, reads the settings, chooses the current file and, with automatic
    // cleaning on, deletes files older than the retention period. Does nothing once done; every other
    // operation calls it first. False when the folder or the file cannot be made.
    static QCoro::Task<bool> init();
    // Appends one line; false when it could not be written (nothing is written then).
    static QCoro::Task<bool> log(QString message);
    // The text of today's files, sorted by path as text, each followed by a line feed.
    static QCoro::Task<ReadResult> readLogs();
    // Deletes every file of the log folder and starts today's file number 1.
    static QCoro::Task<bool> clearLogs();
    // The current log file's path; empty when the logger cannot initialise.
    static QCoro::Task<QString> getLogFile();

    // The log folder: the documents folder and "logs".
    static QString logDirectory();
    // A key as log lines name it: in double quotes.
    static QString quoted(const QString& key) { return QLatin1Char('"') + key + QLatin1Char('"'); }
    // The settings in force (the defaults until the first initialisation).
    static qint64 maxFileSizeBytes();
    static int retentionDays();
    static bool autoClean();

    // Tests: waits for pending writes and goes back to the state before the first use.
    static void reset();
};
