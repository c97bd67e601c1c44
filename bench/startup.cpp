// Start-up against a bare Qt window, run by hand under a display (e.g. xvfb-run):
//   build/bench/startup [rounds]          (QUENRIDGE_BENCH_SMOKE=1: three rounds)
//
// Each round starts, one after the other, the program `quenridge` as a user starts it, until the
// sign-in screen the user keeps is on the screen, and `startup_bare` (a bare Qt Widgets window of the
// same title and size, linking Qt Widgets alone) until its first frame. Neither program is changed for
// the measurement: a small probe library preloaded into both (startup_probe) reports the first frame,
// and then the frame the user keeps: the last one whose picture changed, once the window has shown the
// same picture for 500 ms after the program's module library has loaded (for the bare window, its first
// frame). The time runs from the launch of the process to that frame; the resident memory is the one
// there. A fresh home folder per run means no stored session, so the application opens on the sign-in
// screen. The first round is untimed (it warms the disk cache); the others are interleaved. Prints the
// medians, the ratios and how often the screen changed after its first frame.
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

struct Sample {
    double mappedMs = 0;
    double firstFrameMs = 0;
    double frameMs = 0; // the frame the user keeps
    double cpuMs = 0;
    long kib = 0;
    int emptyPaints = 0;
    int changes = 0; // pictures after the first frame
};

long long steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The number after "name=" in a probe line.
double field(const QByteArray& line, const QByteArray& name)
{
    for (const QByteArray& part : line.split(' '))
        if (part.startsWith(name + '='))
            return part.mid(name.size() + 1).toDouble();
    return 0;
}

// Starts `program` with the probe preloaded and waits for its kept frame.
std::optional<Sample> measure(const QString& program, const QByteArray& screen, const QByteArray& library)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(STARTUP_PROBE));
    environment.insert(QStringLiteral("STARTUP_PROBE_SCREEN"), QString::fromLatin1(screen));
    environment.insert(QStringLiteral("STARTUP_PROBE_AFTER_LIBRARY"), QString::fromLatin1(library));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const long long launched = steadyNs();
    child.start(program, {});
    auto since = [launched](const QByteArray& line) { return (field(line, "at_ns") - double(launched)) / 1e6; };
    std::optional<Sample> sample;
    Sample seen;
    while (!sample && (child.canReadLine() || child.waitForReadyRead(60000))) {
        while (!sample && child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line.startsWith("mapped ")) {
                seen.mappedMs = since(line);
            } else if (line.startsWith("frame ")) {
                seen.firstFrameMs = since(line);
                seen.emptyPaints = int(field(line, "empty_paints"));
            } else if (line.startsWith("kept ")) {
                seen.frameMs = since(line);
                seen.cpuMs = field(line, "cpu_ms");
                seen.kib = long(field(line, "rss_kib"));
                seen.changes = int(field(line, "changes"));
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
    const bool smoke = qEnvironmentVariableIntValue("QUENRIDGE_BENCH_SMOKE") == 1;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : smoke ? 3 : 31;
    std::vector<double> appMapped, appFirst, appFrame, appCpu, appKib, bareMapped, bareFrame, bareCpu, bareKib;
    int emptyPaints = 0, changedRuns = 0, changes = 0;
    for (int round = 0; round <= rounds; ++round) {
        // Alternate which program goes first, so that neither always runs on the other's heels.
        std::optional<Sample> app, bare;
        auto runApp = [&] { app = measure(QStringLiteral(STARTUP_APP), "LoginScreen", "app_modules"); };
        auto runBare = [&] { bare = measure(QStringLiteral(STARTUP_BARE), {}, {}); };
        if (round % 2 == 0) {
            runApp();
            runBare();
        } else {
            runBare();
            runApp();
        }
        if (!app || !bare) {
            std::fprintf(stderr, "startup: a run did not reach its kept frame (is there a display?)\n");
            return 1;
        }
        if (round == 0)
            continue; // warms the disk cache
        appMapped.push_back(app->mappedMs);
        appFirst.push_back(app->firstFrameMs);
        appFrame.push_back(app->frameMs);
        appCpu.push_back(app->cpuMs);
        appKib.push_back(double(app->kib));
        bareMapped.push_back(bare->mappedMs);
        bareFrame.push_back(bare->frameMs);
        bareCpu.push_back(bare->cpuMs);
        bareKib.push_back(double(bare->kib));
        emptyPaints = std::max(emptyPaints, app->emptyPaints);
        changedRuns += app->changes > 0 ? 1 : 0;
        changes = std::max(changes, app->changes);
    }
    const double am = median(appMapped), aff = median(appFirst), af = median(appFrame), ac = median(appCpu), ak = median(appKib) / 1024;
    const double bm = median(bareMapped), bf = median(bareFrame), bc = median(bareCpu), bk = median(bareKib) / 1024;
    std::printf("median of %d interleaved runs   window mapped   first frame    kept frame  processor time   resident\n", rounds);
    std::printf("quenridge, sign-in screen    %10.1f ms %10.1f ms %10.1f ms %10.1f ms %8.1f MiB\n", am, aff, af, ac, ak);
    std::printf("bare Qt Widgets window       %10.1f ms %10.1f ms %10.1f ms %10.1f ms %8.1f MiB\n", bm, bf, bf, bc, bk);
    std::printf("processor time to the kept frame, ratio %.2f\n", ratio(ac, bc));
    std::printf("window paints before the sign-in screen (most in a run): %d\n", emptyPaints);
    std::printf("sign-in screen changed after its first frame, within 500 ms of quiet after the module library loaded: "
                "%s (%d of %d runs, at most %d changes)\n",
                changedRuns > 0 ? "yes" : "no", changedRuns, rounds, changes);
    std::printf("figure: startup-signin-painted %.1f ms ref %.1f ratio %.2f goal 1.3\n", af, bf, ratio(af, bf));
    std::printf("figure: startup-rss %.1f MiB ref %.1f ratio %.2f goal 1.5\n", ak, bk, ratio(ak, bk));
    return 0;
}
