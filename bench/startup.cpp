// Start-up against a bare Qt window, run by hand under a display (e.g. xvfb-run):
//   build/bench/startup [rounds]
//
// Each round starts, one after the other, the program `quenridge` as a user starts it, until the
// sign-in screen has painted its first frame, and `startup_bare` (a bare Qt Widgets window of the same
// title and size, linking Qt Widgets alone) until its first frame. Neither program is changed for the
// measurement: a small probe library preloaded into both (startup_probe) reports the frame and the
// resident memory there. The time runs from the launch of the process to that report. A fresh home
// folder per run means no stored session, so the application opens on the sign-in screen. The first
// round is untimed (it warms the disk cache); the others are interleaved. Prints the medians and the
// ratios.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

struct Sample {
    double mappedMs = 0;
    double frameMs = 0;
    double cpuMs = 0;
    long kib = 0;
    int emptyPaints = 0;
};

// Starts `program` with the probe preloaded and waits for its frame line.
std::optional<Sample> measure(const QString& program, const QByteArray& screen)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(STARTUP_PROBE));
    environment.insert(QStringLiteral("STARTUP_PROBE_SCREEN"), QString::fromLatin1(screen));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(program, {});
    std::optional<Sample> sample;
    Sample seen;
    while (!sample && (child.canReadLine() || child.waitForReadyRead(60000))) {
        while (!sample && child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line == "mapped")
                seen.mappedMs = clock.nsecsElapsed() / 1e6;
            else if (line.startsWith("cpu_ms="))
                seen.cpuMs = line.mid(7).toDouble();
            else if (line.startsWith("empty_paints="))
                seen.emptyPaints = line.mid(13).toInt();
            else if (line.startsWith("frame rss_kib=")) {
                seen.frameMs = clock.nsecsElapsed() / 1e6;
                seen.kib = line.mid(14).toLong();
                sample = seen;
            }
        }
    }
    if (!child.waitForFinished(10000)) {
        child.kill();
        child.waitForFinished(1000);
    }
    return sample;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double ratio(double value, double reference)
{
    return reference > 0 ? value / reference : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
    std::vector<double> appMapped, appFrame, appCpu, appKib, bareMapped, bareFrame, bareCpu, bareKib;
    int emptyPaints = 0;
    for (int round = 0; round <= rounds; ++round) {
        // Alternate which program goes first, so that neither always runs on the other's heels.
        std::optional<Sample> app, bare;
        if (round % 2 == 0) {
            app = measure(QStringLiteral(STARTUP_APP), "LoginScreen");
            bare = measure(QStringLiteral(STARTUP_BARE), {});
        } else {
            bare = measure(QStringLiteral(STARTUP_BARE), {});
            app = measure(QStringLiteral(STARTUP_APP), "LoginScreen");
        }
        if (!app || !bare) {
            std::fprintf(stderr, "startup: a run did not reach its first frame (is there a display?)\n");
            return 1;
        }
        if (round == 0)
            continue; // warms the disk cache
        appMapped.push_back(app->mappedMs);
        appFrame.push_back(app->frameMs);
        appCpu.push_back(app->cpuMs);
        appKib.push_back(double(app->kib));
        bareMapped.push_back(bare->mappedMs);
        bareFrame.push_back(bare->frameMs);
        bareCpu.push_back(bare->cpuMs);
        bareKib.push_back(double(bare->kib));
        emptyPaints = std::max(emptyPaints, app->emptyPaints);
    }
    const double am = median(appMapped), af = median(appFrame), ac = median(appCpu), ak = median(appKib) / 1024;
    const double bm = median(bareMapped), bf = median(bareFrame), bc = median(bareCpu), bk = median(bareKib) / 1024;
    std::printf("median of %d interleaved runs   window mapped   first frame  processor time   resident\n", rounds);
    std::printf("quenridge, sign-in screen    %10.1f ms %10.1f ms %10.1f ms %8.1f MiB\n", am, af, ac, ak);
    std::printf("bare Qt Widgets window       %10.1f ms %10.1f ms %10.1f ms %8.1f MiB\n", bm, bf, bc, bk);
    std::printf("processor time to the first frame, ratio %.2f\n", ratio(ac, bc));
    std::printf("window paints before the sign-in screen (most in a run): %d\n", emptyPaints);
    std::printf("figure: startup-signin-painted %.1f ms ref %.1f ratio %.2f goal 1.3\n", af, bf, ratio(af, bf));
    std::printf("figure: startup-rss %.1f MiB ref %.1f ratio %.2f goal 1.5\n", ak, bk, ratio(ak, bk));
    return 0;
}
