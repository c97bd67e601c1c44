// Preloaded (LD_PRELOAD) into a program that bench/startup and the program's start test measure, so that
// the program itself runs unchanged. Once the QApplication exists it watches the program's paint events
// and writes to standard output, each line with the time it was seen on the monotonic clock
// (std::chrono::steady_clock, in nanoseconds):
//   "mapped at_ns=N" when a top-level window is first exposed on the screen;
//   "frame at_ns=N rss_kib=N cpu_ms=N empty_paints=N" once the first frame has been drawn: the first paint
//     of a widget inside an instance of the class named by STARTUP_PROBE_SCREEN (any widget when it is
//     unset), with the resident memory and the processor time there, and the number of paints of an empty
//     top-level window before it;
//   "kept at_ns=N rss_kib=N cpu_ms=N changes=N" once the window has shown the same picture for
//     STARTUP_PROBE_QUIET_MS (500 by default): the frame the user keeps, the last one whose picture
//     differed from the one before (the first frame when nothing changed), and how many times the
//     picture changed after the first frame;
// and then closes the window, so that the program ends as it does when the user closes it.
// With STARTUP_PROBE_AFTER_LIBRARY set, the quiet time counts only once a library whose path contains
// that text is loaded (the program's module library, loaded after the first frame), at most 20 s.
// STARTUP_PROBE_GRAB and STARTUP_PROBE_KEPT_GRAB name files for pictures of the first and the kept frame;
// STARTUP_PROBE_SMAPS a file for the process's memory map at the first frame.
// The text cursor does not blink while the probe watches, so that a blink is not taken for a change.
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>

#include <link.h>
#include <sys/resource.h>

namespace {

long long steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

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

bool libraryLoaded(const QByteArray& part)
{
    auto visit = [](dl_phdr_info* info, size_t, void* data) -> int {
        return info->dlpi_name && QByteArray(info->dlpi_name).contains(*static_cast<const QByteArray*>(data)) ? 1 : 0;
    };
    return part.isEmpty() || dl_iterate_phdr(visit, const_cast<QByteArray*>(&part)) != 0;
}

void copyMappings(const QByteArray& path)
{
    QFile in(QStringLiteral("/proc/self/smaps"));
    QFile out(QString::fromLocal8Bit(path));
    if (!path.isEmpty() && in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
        out.write(in.readAll());
}

struct Moment {
    long long atNs = 0;
    long rssKiB = 0;
    double cpuMs = 0;

    static Moment now() { return {steadyNs(), residentKiB(), cpuMilliseconds()}; }
    void print(const char* what, const char* rest) const
    {
        std::printf("%s at_ns=%lld rss_kib=%ld cpu_ms=%.1f %s\n", what, atNs, rssKiB, cpuMs, rest);
        std::fflush(stdout);
    }
};

class Probe final : public QObject {
public:
    Probe()
        : screen_(qgetenv("STARTUP_PROBE_SCREEN"))
        , library_(qgetenv("STARTUP_PROBE_AFTER_LIBRARY"))
        , quietMs_(qEnvironmentVariableIsSet("STARTUP_PROBE_QUIET_MS") ? qEnvironmentVariableIntValue("STARTUP_PROBE_QUIET_MS") : 500)
    {
        quiet_.setSingleShot(true);
        connect(&quiet_, &QTimer::timeout, this, &Probe::quietEnough);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && !mapped_) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isExposed()) {
                mapped_ = true;
                std::printf("mapped at_ns=%lld\n", steadyNs());
                std::fflush(stdout);
            }
        } else if (event->type() == QEvent::Paint && !grabbing_) {
            if (auto* widget = qobject_cast<QWidget*>(watched))
                painted(widget);
        }
        return false;
    }

private:
    void painted(QWidget* widget)
    {
        if (!window_) {
            if (isInsideScreen(widget)) {
                window_ = widget->window();
                // After this paint event and the rest of its frame: the frame is drawn and flushed.
                QTimer::singleShot(0, this, &Probe::firstFrame);
            } else if (widget->isWindow()) {
                ++emptyPaints_;
            }
        } else if (widget->window() == window_ && !pending_) {
            pending_ = Moment::now();
            QTimer::singleShot(0, this, &Probe::compare);
        }
    }

    void firstFrame()
    {
        kept_ = Moment::now();
        kept_.print("frame", QByteArray("empty_paints=" + QByteArray::number(emptyPaints_)).constData());
        copyMappings(qgetenv("STARTUP_PROBE_SMAPS"));
        picture_ = grab(qgetenv("STARTUP_PROBE_GRAB"));
        watching_.start();
        quiet_.start(quietMs_);
    }

    // A later frame: is the window's picture another one?
    void compare()
    {
        const Moment seen = *std::exchange(pending_, std::nullopt);
        const Picture picture = grab({});
        if (!window_ || picture.hash == picture_.hash)
            return;
        picture_ = picture;
        kept_ = seen;
        ++changes_;
        quiet_.start(quietMs_);
    }

    void quietEnough()
    {
        if (!libraryLoaded(library_) && watching_.elapsed() < 20000) {
            quiet_.start(quietMs_);
            return;
        }
        if (const QByteArray path = qgetenv("STARTUP_PROBE_KEPT_GRAB"); !path.isEmpty())
            picture_.image.save(QString::fromLocal8Bit(path));
        kept_.print("kept", QByteArray("changes=" + QByteArray::number(changes_)).constData());
        if (window_)
            window_->close();
    }

    // The picture is kept only when it is to be saved: the memory the program holds is measured.
    struct Picture {
        size_t hash = 0;
        QImage image;
    };

    Picture grab(const QByteArray& path)
    {
        if (!window_)
            return {};
        grabbing_ = true; // its own paints are not frames
        const QImage image = window_->grab().toImage();
        grabbing_ = false;
        if (!path.isEmpty())
            image.save(QString::fromLocal8Bit(path));
        const bool keep = qEnvironmentVariableIsSet("STARTUP_PROBE_KEPT_GRAB");
        return {qHashBits(image.constBits(), size_t(image.sizeInBytes())), keep ? image : QImage()};
    }

    bool isInsideScreen(const QObject* object) const
    {
        if (screen_.isEmpty())
            return true;
        for (; object; object = object->parent())
            if (object->inherits(screen_.constData()))
                return true;
        return false;
    }

    const QByteArray screen_;
    const QByteArray library_;
    const int quietMs_;
    QPointer<QWidget> window_;
    QTimer quiet_;
    QElapsedTimer watching_;
    Picture picture_;
    Moment kept_;
    std::optional<Moment> pending_;
    bool mapped_ = false;
    bool grabbing_ = false;
    int emptyPaints_ = 0;
    int changes_ = 0;
};

void installProbe()
{
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    auto* probe = new Probe;
    probe->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
