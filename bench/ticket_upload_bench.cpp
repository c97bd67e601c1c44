// Memory of the client while one 1 GiB file goes up through the shared one-file upload (the ticket forms'
// uploads) to a devserver. The devserver runs in a child process of this program (`--serve`), so that what
// it receives is not counted here; its upload answers a stored path and forgets the bytes. The file is
// sparse, in a scratch folder removed at the end. The server, like one that stores what it received before
// it answers, replies some seconds after the last byte, longer than the upload's inactivity time-out here:
// that wait is not a stall, and the upload goes through. Prints the resident memory before, at its
// highest during and after the upload, and the time taken.
#include "bench_support.h"
#include "devserver.h"
#include "shared/local/app_logger.h"
#include "shared/local/disk_queue.h"
#include "shared/screen_parts/screen_writes.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

const qint64 fileSize = bench::sized(qint64(1) << 30, qint64(1) << 24); // a smoke run sends 16 MiB
// The inactivity time-out of the upload, and how long the server takes to answer after the last byte.
constexpr std::chrono::milliseconds idleTimeout{2'000};
constexpr unsigned long replyAfterMs = 5'000;

// The child: a devserver whose "upload-file" keeps nothing of what it receives.
int serve(QCoreApplication& app)
{
    devserver::Server server;
    server.route("POST", "api/upload-file", [&server](const devserver::Request& request) {
        const auto size = std::int64_t(request.body.size());
        QThread::msleep(replyAfterMs); // storing what came
        QMetaObject::invokeMethod(
            &server, [&server] { server.clearRequests(); }, Qt::QueuedConnection);
        return devserver::Response::json(200, boost::json::object{{"file", "uploads/big.bin"}, {"size", size}});
    });
    if (!server.listenLocal(0))
        return 1;
    std::printf("%u\n", unsigned(server.port()));
    std::fflush(stdout);
    return app.exec();
}

long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QUENRIDGE_TEST_MODE", "1"); // never touch the user's credential store
    QCoreApplication app(argc, argv);
    if (app.arguments().contains(QStringLiteral("--serve")))
        return serve(app);

    QTemporaryDir dir;
    if (!bench::openStores(dir, "ticket_upload_bench"))
        return 1;
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve")});
    if (!child.waitForStarted() || !child.waitForReadyRead(10'000)) {
        std::fprintf(stderr, "ticket_upload_bench: the devserver did not start\n");
        return 1;
    }
    const QString link = QStringLiteral("http://127.0.0.1:%1/").arg(child.readLine().trimmed().toUInt());
    QCoro::waitFor(CacheHelper::saveData(QStringLiteral("link"), link, session::Work::now()));

    const QString path = dir.filePath(QStringLiteral("big.bin"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(fileSize)) {
            std::fprintf(stderr, "ticket_upload_bench: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }

    QCoreApplication::processEvents();
    const long before = residentKiB();
    const long peakBefore = peakKiB();
    long during = before;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&during] { during = std::max(during, residentKiB()); });
    sampler.start(10);
    QElapsedTimer clock;
    clock.start();
    writes::setUploadIdleTimeout(idleTimeout);
    writes::FileUpload upload;
    upload.filePath = path;
    const WriteOutcome outcome = QCoro::waitFor(writes::uploadFile(upload, QStringLiteral("bench")));
    const double seconds = double(clock.elapsed()) / 1000.0;
    sampler.stop();
    during = std::max(during, residentKiB());
    QCoreApplication::processEvents();
    const long after = residentKiB();

    std::printf("upload of %lld MiB: status %d, stored %s%s, %.1f s (%.0f MiB/s)\n", fileSize >> 20, outcome.status,
                outcome.stored() ? "yes" : "no: ", outcome.stored() ? "" : qPrintable(outcome.message), seconds,
                double(fileSize >> 20) / std::max(seconds, 0.001));
    std::printf("resident memory, KiB: before %ld, highest during %ld (+%ld), after %ld; peak of the process %ld before, %ld after\n",
                before, during, during - before, after, peakBefore, peakKiB());
    std::printf("figure: upload-1gib-rss %.1f MB ref - ratio - goal 64\n", double(during - before) / 1024.0);
    std::printf("figure: upload-1gib-stored %d count ref - ratio - goal 1\n", outcome.stored() ? 1 : 0);

    QFile::remove(path);
    child.kill();
    child.waitForFinished();
    diskqueue::drain();
    HiveService::close();
    CacheHelper::close();
    AppLogger::reset();
    return outcome.stored() ? 0 : 1;
}
