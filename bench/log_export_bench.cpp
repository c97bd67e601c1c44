// The log export ("Export as ZIP") over 40 log files of 5 MB: how much the peak resident memory grows
// while the archive is written. The reference packs the same files the way that holds them in memory:
// each read whole, then copied for libzip, all released only when the archive is closed. Each export
// runs in a child process of its own, so that one's peak does not hide the other's.
#include "bench_smoke.h"
#include "modules/logs/log_archive.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <zip.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); 0 when it cannot be read.
long statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    return 0;
}

// Log files of `size` bytes each: timestamped lines of varied text, as the logger writes them.
QStringList writeLogs(const QString& folder, int count, qint64 size)
{
    QStringList paths;
    QRandomGenerator random(7);
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("2026-05-%1_%2.txt").arg(i % 28 + 1, 2, 10, QChar('0')).arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        QByteArray line;
        while (file.size() < size) {
            line = QByteArray("[2026-05-01 12:00:00.000] request failed: ") + QByteArray::number(random.generate64(), 36) + " status " +
                QByteArray::number(random.bounded(600)) + '\n';
            file.write(line);
        }
        file.resize(size);
        paths << path;
    }
    return paths;
}

// Every file read whole and copied for libzip, kept until the archive is closed.
bool packInMemory(const QString& zipPath, const QStringList& files)
{
    std::vector<std::pair<QByteArray, QByteArray>> entries;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        entries.emplace_back(QFileInfo(path).fileName().toUtf8(), file.readAll());
    }
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    for (const auto& [name, bytes] : entries) {
        void* copy = std::malloc(std::size_t(bytes.size()));
        std::memcpy(copy, bytes.constData(), std::size_t(bytes.size()));
        zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(bytes.size()), 1);
        if (!source || zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

// The growth of the peak resident memory (MiB) while `pack` runs in a child process; negative on failure.
double peakGrowth(const std::function<bool()>& pack)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const long before = statusKiB("VmRSS");
        const bool ok = pack();
        const double grown = ok ? double(statusKiB("VmHWM") - before) / 1024.0 : -1.0;
        (void)!::write(pipeEnds[1], &grown, sizeof grown);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    double grown = -1;
    if (::read(pipeEnds[0], &grown, sizeof grown) != sizeof grown)
        grown = -1;
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return grown;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = bench::sized(40, 4);
    const qint64 size = bench::sized<qint64>(5 << 20, 256 << 10);
    QTemporaryDir dir;
    const QStringList files = writeLogs(dir.path(), count, size);
    if (files.size() != count) {
        std::fprintf(stderr, "log_export_bench: cannot write the log files\n");
        return 1;
    }
    const QString zipPath = dir.filePath(QStringLiteral("selected_logs.zip"));
    // Loads libzip and warms the page cache for both.
    if (!logs::writeArchiveNow(zipPath, files).ok || !packInMemory(zipPath, files)) {
        std::fprintf(stderr, "log_export_bench: the archive cannot be written\n");
        return 1;
    }
    const double reference = peakGrowth([&] { return packInMemory(zipPath, files); });
    const double streamed = peakGrowth([&] { return logs::writeArchiveNow(zipPath, files).ok; });
    if (reference < 0 || streamed < 0) {
        std::fprintf(stderr, "log_export_bench: an export failed\n");
        return 1;
    }
    std::printf("figure: log-export-%dx%lldKiB-peak-rss-growth %.1f MiB ref %.1f ratio %.2f goal -\n", count,
                static_cast<long long>(size >> 10), streamed, reference, reference > 0 ? streamed / reference : 0.0);
    return 0;
}
