/*
 * Writes log lines to dated, numbered text files through jobs on a disk queue. State is split by
 * thread: Settings belongs to the caller's side and Files to the jobs, and each job receives the
 * day and the limit by value, so the two sides share nothing while running. Every operation that
 * touches the files first makes sure init() has run. Because reads, clearing and appends go
 * through the same queue, they take their turn with lines logged earlier.
 */
#include "shared/local/app_logger.h"

#include "core/clock.h"
#include "core/json.h"
#include "shared/local/disk_queue.h"
#include "shared/local/hive_service.h"
#include "shared/local/known_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr qint64 megabyte = 1024 * 1024;

// What the UI thread knows of the logger.
struct Settings {
    bool initialised = false; // the folder exists and a current file was chosen
    bool settingsRead = false;
    QString dir;
    // By default 5 * 1,048,576 = 5,242,880 bytes.
    qint64 limit = AppLogger::defaultMaxFileSizeMB * megabyte;
    int retentionDays = AppLogger::defaultRetentionDays;
    bool autoClean = AppLogger::defaultAutoClean;
};

Settings& settings()
{
    static Settings state;
    return state;
}

// The files, touched only by jobs on the disk thread.
struct Files {
    QString logDir;
    QString logFile; // the current file

    QString pathFor(QDate day, int n) const
    {
        return logDir + QLatin1Char('/') + day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('_') + QString::number(n) +
            QStringLiteral(".txt");
    }

    // The first file of the day, counting from 1, that is missing (created empty) or under the limit.
    bool setCurrentLogFile(QDate day, qint64 limit)
    {
        if (logDir.isEmpty() || !QDir().mkpath(logDir))
            return false;
        // With files 1 and 2 full and 3 missing, this creates 3. The search starts at 1 each time,
        // so a number freed by a deleted file is used again before higher ones.
        for (int n = 1;; ++n) {
            const QString path = pathFor(day, n);
            const QFileInfo info(path);
            if (!info.exists()) {
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
                    return false;
                logFile = path;
                return true;
            }
            // The limit decides when to move on and is not a hard cap: a file one byte below it
            // still takes the next line whole.
            if (info.size() < limit) {
                logFile = path;
                return true;
            }
        }
    }

    bool append(const QByteArray& line, QDate day, qint64 limit)
    {
        // The size is read from disk before each line. A change of day alone does not switch
        // files; the day only matters once a new file has to be chosen.
        const QFileInfo info(logFile);
        // A full file, or one removed behind the logger's back, gives way to the next one.
        if ((logFile.isEmpty() || !info.exists() || info.size() >= limit) && !setCurrentLogFile(day, limit))
            return false;
        QFile file(logFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
        return file.write(line) == line.size();
    }

    QFileInfoList entries() const { return QDir(logDir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name); }
};

Files& files()
{
    static Files state;
    return state;
}

QString stamp(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

// The date a log file's name begins with, before its first "_"; invalid when it does not begin with one.
QDate leadingDate(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})"));
    const auto match = pattern.match(fileName.section(QLatin1Char('_'), 0, 0));
    if (!match.hasMatch())
        return {};
    // The pattern checks digits only, so a month of 13 matches but gives an invalid QDate, which
    // the caller skips.
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

void cleanOldLogs(const QString& dir, const QDateTime& now, int retentionDays)
{
    constexpr qint64 dayMs = 86'400'000;
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (!entry.filePath().endsWith(QStringLiteral(".txt")))
            continue;
        const QDate day = leadingDate(entry.fileName());
        if (!day.isValid())
            continue;
        // Whole days since midnight at the start of the file's day. With a retention of 3, at
        // 10:00 a file from three days ago has an age of 3 and stays, while one from four days ago
        // has 4 and goes. A date in the future gives no positive age and is kept.
        const qint64 age = QDateTime(day, QTime(0, 0)).msecsTo(now) / dayMs;
        if (age > retentionDays)
            QFile::remove(entry.filePath()); // a file that cannot be removed is passed over
    }
}

void loadSettings(Settings& s)
{
    const auto integer = [](const char* key, int fallback) {
        const boost::json::value* value = HiveService::peek(QString::fromLatin1(key));
        const auto number = value ? json::toInteger(*value) : std::nullopt;
        // Accepts 1 to 1,000,000; zero, negative, larger or non-integer values give the default.
        // The upper bound also keeps the cast to int and the later product with `megabyte`, a
        // qint64, from overflowing.
        return number && *number > 0 && *number <= 1'000'000 ? int(*number) : fallback;
    };
    s.limit = integer(AppLogger::maxFileSizeKey, AppLogger::defaultMaxFileSizeMB) * megabyte;
    s.retentionDays = integer(AppLogger::retentionDaysKey, AppLogger::defaultRetentionDays);
    const boost::json::value* clean = HiveService::peek(QString::fromLatin1(AppLogger::autoCleanKey));
    // Only a real JSON boolean counts; a text or a number gives the default.
    s.autoClean = clean && clean->is_bool() ? clean->get_bool() : AppLogger::defaultAutoClean;
}

bool ready()
{
    const Settings& s = settings();
    // A logger started while the store was closed is ready with the defaults. Once the store opens
    // this turns false again, so the next operation runs init(), which then reads the settings
    // without choosing a file anew.
    return s.initialised && (s.settingsRead || !HiveService::isOpen());
}

} // namespace

QCoro::Task<bool> AppLogger::init()
{
    Settings& s = settings();
    // The settings live in the document store; until its box is open the defaults apply, and they are
    // read at the first use after it opened.
    bool clean = false;
    if (!s.settingsRead && HiveService::isOpen()) {
        s.settingsRead = true;
        loadSettings(s);
        // Set only in the call that reads the settings, so cleaning does not run again on later
        // calls.
        clean = s.autoClean;
    }
    if (!s.initialised) {
        const QString documents = folders::documents();
        if (documents.isEmpty())
            co_return false;
        const QString dir = documents + QStringLiteral("/logs");
        const QDate day = Clock::now().date();
        const qint64 limit = s.limit;
        // The job works on copies and fills Files itself, since settings() belongs to the calling
        // side and files() to the disk thread.
        const auto start = [dir, day, limit] {
            files().logDir = dir;
            return files().setCurrentLogFile(day, limit);
        };
        const bool started = co_await diskqueue::run(start);
        // After a failure `initialised` stays false, so the next operation tries to start again.
        if (!started)
            co_return false;
        s.dir = dir;
        s.initialised = true;
    }
    if (clean) {
        const QString dir = s.dir;
        const QDateTime now = Clock::now();
        const int days = s.retentionDays;
        const auto cleanUp = [dir, now, days] { cleanOldLogs(dir, now, days); };
        co_await diskqueue::run(cleanUp);
    }
    co_return true;
}

QCoro::Task<bool> AppLogger::log(QString message)
{
    const QDateTime now = Clock::now();
    // The time is taken before any wait, so the line shows when it was logged and not when it was
    // written.
    const QByteArray line = (stamp(now) + QStringLiteral(": ") + message + QLatin1Char('\n')).toUtf8();
    const QDate day = now.date();
    if (ready()) {
        const qint64 limit = settings().limit;
        const auto append = [line, day, limit] { return files().append(line, day, limit); };
        co_return co_await diskqueue::run(append);
    }
    // Before the logger has started, the line is queued right behind the start job, not after this
    // coroutine resumes: lines logged without waiting must not overtake each other while it starts.
    auto starting = init(); // queues the start job before it first waits
    // Read after init() was called, because that call loads stored settings before its first wait;
    // the line then obeys the stored limit.
    const qint64 limit = settings().limit;
    const auto append = [line, day, limit] { return files().append(line, day, limit); };
    auto appending = diskqueue::run(append);
    const bool started = co_await starting;
    // The append is already queued, so its result is awaited even when the start failed.
    const bool appended = co_await appending;
    co_return started&& appended;
}

QCoro::Task<AppLogger::ReadResult> AppLogger::readLogs()
{
    if (!ready() && !co_await init())
        co_return ReadResult{false, {}, QStringLiteral("The log folder cannot be used")};
    const QString today = Clock::now().date().toString(QStringLiteral("yyyy-MM-dd"));
    const auto read = [today] {
        QFileInfoList entries = files().entries();
        std::sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) { return a.filePath() < b.filePath(); });
        ReadResult result{true, {}, {}};
        for (const QFileInfo& entry : entries) {
            // The date may stand anywhere in the name; files of other days are left out.
            if (!entry.fileName().contains(today))
                continue;
            QFile file(entry.filePath());
            // One unreadable file fails the whole read, and the text gathered so far is dropped.
            if (!file.open(QIODevice::ReadOnly))
                return ReadResult{false, {}, QStringLiteral("Cannot read %1: %2").arg(entry.fileName(), file.errorString())};
            result.text += QString::fromUtf8(file.readAll());
            result.text += QLatin1Char('\n');
        }
        return result;
    };
    co_return co_await diskqueue::run(read);
}

QCoro::Task<bool> AppLogger::clearLogs()
{
    if (!ready() && !co_await init())
        co_return false;
    const QDate day = Clock::now().date();
    const qint64 limit = settings().limit;
    const auto clear = [day, limit] {
        bool removed = true;
        // The removal stands before `&& removed` so that one failure does not stop the remaining
        // files from being deleted.
        for (const QFileInfo& entry : files().entries())
            removed = QFile::remove(entry.filePath()) && removed;
        // Choosing the file comes first for the same reason: logging gets a current file even when
        // a removal failed, though the result is then false.
        return files().setCurrentLogFile(day, limit) && removed;
    };
    co_return co_await diskqueue::run(clear);
}

QCoro::Task<QString> AppLogger::getLogFile()
{
    if (!ready() && !co_await init())
        co_return QString();
    // Asked through the queue because logFile belongs to the disk thread, and lines still waiting
    // there may switch to another file.
    const auto current = [] { return files().logFile; };
    co_return co_await diskqueue::run(current);
}

QString AppLogger::logDirectory()
{
    // Before a successful start the path is worked out without creating the folder.
    if (!settings().dir.isEmpty())
        return settings().dir;
    const QString documents = folders::documents();
    return documents.isEmpty() ? QString() : documents + QStringLiteral("/logs");
}

qint64 AppLogger::maxFileSizeBytes()
{
    return settings().limit;
}

int AppLogger::retentionDays()
{
    return settings().retentionDays;
}

bool AppLogger::autoClean()
{
    return settings().autoClean;
}

void AppLogger::reset()
{
    // Queued jobs use files(), so they must finish before this thread replaces it.
    diskqueue::drain();
    settings() = Settings{};
    files() = Files{};
}
