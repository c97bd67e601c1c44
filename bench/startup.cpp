// Start-up against a bare Qt window, run by hand: build/bench/startup [rounds]
//
// Each round starts two fresh processes of this program, one after the other: the program as the host
// starts it (engine, plug-ins, application library) until the sign-in screen paints its first frame,
// and a bare Qt window of the same size until its first frame. The time runs from the start of the
// process to that frame; the memory is the resident set there. A fresh home folder per run means no
// stored session, so the application opens on the sign-in screen. Prints the medians and the ratios.
#include "host_startup.h"

#include "engine/embedder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Resident memory of this process in KiB.
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Reports, once, when a widget that `matches` has painted: the process exits after the paint event,
// printing the resident memory there.
class FirstFrame : public QObject {
public:
    explicit FirstFrame(std::function<bool(QObject*)> matches) : matches_(std::move(matches)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!done_ && event->type() == QEvent::Paint && matches_(watched)) {
            done_ = true;
            // After this paint event has been handled: the frame is drawn.
            QTimer::singleShot(0, qApp, [] {
                std::printf("frame rss_kib=%ld\n", residentKiB());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    std::function<bool(QObject*)> matches_;
    bool done_ = false;
};

bool insideSignIn(QObject* object)
{
    for (; object; object = object->parent()) {
        if (object->inherits("LoginScreen"))
            return true;
    }
    return false;
}

QRect windowGeometry()
{
    QScreen* screen = QGuiApplication::screenAt({host::kOriginX, host::kOriginY});
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const host::Geometry g =
        host::scaleToDpi({host::kOriginX, host::kOriginY, host::kWidth, host::kHeight}, engine::monitorDpi(screen));
    return {g.x, g.y, g.width, g.height};
}

// The program as the host starts it, until the sign-in screen's first frame.
int runApplication(int argc, char** argv)
{
    QApplication application(argc, argv);
    FirstFrame frame(insideSignIn);
    application.installEventFilter(&frame);

    engine::Project project(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../data")).toStdString());
    QWidget window;
    window.setGeometry(windowGeometry());
    auto controller = std::make_unique<engine::ViewController>(window.width(), window.height(), project);
    if (!controller->engine() || !controller->view()) {
        std::fprintf(stderr, "startup: the engine could not start: %s\n", controller->errorText().c_str());
        return 1;
    }
    host::RegisterNativePlugins(*controller->engine());
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = static_cast<QWidget*>(controller->view()->nativeWindow());
    layout->addWidget(view);
    controller->engine()->setNextFrameCallback([&window] { window.show(); });
    controller->forceRedraw();

    const int code = application.exec();
    layout->removeWidget(view);
    view->setParent(nullptr); // the controller owns the view
    controller.reset();
    return code;
}

// A bare Qt window of the same size, until its first frame.
int runBareWindow(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    FirstFrame frame([&window](QObject* object) { return object == &window; });
    application.installEventFilter(&frame);
    window.setGeometry(windowGeometry());
    window.show();
    return application.exec();
}

struct Sample {
    double milliseconds = 0;
    long kib = 0;
};

// Starts this program in `mode` and waits for its first-frame line.
std::optional<Sample> measure(const QString& mode)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
    std::optional<Sample> sample;
    while (child.waitForReadyRead(60000) || child.canReadLine()) {
        if (!child.canReadLine())
            continue;
        const QByteArray line = child.readLine().trimmed();
        if (line.startsWith("frame rss_kib=")) {
            sample = Sample{clock.nsecsElapsed() / 1e6, line.mid(14).toLong()};
            break;
        }
    }
    if (!child.waitForFinished(10000))
        child.kill();
    return sample;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return qstrcmp(argv[2], "bare") == 0 ? runBareWindow(argc, argv) : runApplication(argc, argv);

    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::vector<double> appMs, appKib, bareMs, bareKib;
    for (int round = 0; round < rounds; ++round) {
        // One untimed round first warms the disk cache for both.
        const auto app = measure(QStringLiteral("app"));
        const auto bare = measure(QStringLiteral("bare"));
        if (!app || !bare) {
            std::fprintf(stderr, "startup: a run did not reach its first frame\n");
            return 1;
        }
        if (round == 0 && rounds > 1)
            continue;
        appMs.push_back(app->milliseconds);
        appKib.push_back(double(app->kib));
        bareMs.push_back(bare->milliseconds);
        bareKib.push_back(double(bare->kib));
    }
    const double am = median(appMs), bm = median(bareMs), ak = median(appKib), bk = median(bareKib);
    std::printf("%-28s %12s %14s\n", "median of runs", "first frame", "resident");
    std::printf("%-28s %9.1f ms %10.1f MiB\n", "sign-in screen", am, ak / 1024);
    std::printf("%-28s %9.1f ms %10.1f MiB\n", "bare Qt window, same size", bm, bk / 1024);
    std::printf("%-28s %11.2fx %13.2fx\n", "ratio", bm > 0 ? am / bm : 0, bk > 0 ? ak / bk : 0);
    return 0;
}
