// Preloaded (LD_PRELOAD) into a program that bench/startup measures, so that the program itself runs
// unchanged. Once the QApplication exists it watches the program's paint events and writes to standard
// output:
//   "mapped" when a top-level window is first exposed on the screen;
//   "cpu_ms=N" and "frame rss_kib=N" once the first frame the bench waits for has been drawn, with the resident
//   memory there, and then ends the program.
// The frame waited for is the first paint of a widget inside an instance of the class named by
// STARTUP_PROBE_SCREEN (the sign-in screen, "LoginScreen"), or of any widget when it is unset.
// Empty paints of a top-level window before that frame are counted and reported as "empty_paints=N".
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

#include <sys/resource.h>

namespace {

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Processor time (user and system) the process has used so far, in milliseconds.
double cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// With STARTUP_PROBE_SMAPS set, copies the process's memory map with the resident size of each
// mapping to that file, for a look at what the resident memory is made of.
void dumpMappings()
{
    const QByteArray path = qgetenv("STARTUP_PROBE_SMAPS");
    if (path.isEmpty())
        return;
    QFile in(QStringLiteral("/proc/self/smaps"));
    QFile out(QString::fromLocal8Bit(path));
    if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
        out.write(in.readAll());
}

// With STARTUP_PROBE_GRAB set, saves a picture of the window at the frame to that file.
void grabWindow(QWidget* window)
{
    const QByteArray path = qgetenv("STARTUP_PROBE_GRAB");
    if (!path.isEmpty() && window)
        window->grab().save(QString::fromLocal8Bit(path));
}

class Probe final : public QObject {
public:
    explicit Probe(QByteArray screen)
        : screen_(std::move(screen))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && !mapped_) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isExposed()) {
                mapped_ = true;
                std::printf("mapped\n");
                std::fflush(stdout);
            }
        } else if (event->type() == QEvent::Paint && !done_) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && isInsideScreen(widget)) {
                done_ = true;
                // After this paint event and the rest of its frame: the frame is drawn and flushed.
                QTimer::singleShot(0, qApp, [this, widget = QPointer<QWidget>(widget)] {
                    dumpMappings();
                    grabWindow(widget->window());
                    std::printf("empty_paints=%d\ncpu_ms=%.1f\nframe rss_kib=%ld\n", emptyPaints_, cpuMilliseconds(), residentKiB());
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                });
            } else if (widget && widget->isWindow()) {
                ++emptyPaints_;
            }
        }
        return false;
    }

private:
    bool isInsideScreen(const QObject* object) const
    {
        if (screen_.isEmpty())
            return true;
        for (; object; object = object->parent())
            if (object->inherits(screen_.constData()))
                return true;
        return false;
    }

    QByteArray screen_;
    bool mapped_ = false;
    bool done_ = false;
    int emptyPaints_ = 0;
};

void installProbe()
{
    auto* probe = new Probe(qgetenv("STARTUP_PROBE_SCREEN"));
    probe->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
