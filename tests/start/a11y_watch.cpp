// Part of the chaos probe (preloaded into the real program): a watch over the accessible interfaces the
// program hands to screen readers. It keeps, for every object destroyed, what it was (its class, object
// name and accessible name, as last seen) and where it was destroyed (a backtrace), and forgets it when a
// new object takes its address. An interface asked for such a dead object (the call Qt's widgets, our
// own accessibility code and a reader on the bus make) ends the program at once with both stories: what
// the object was and where it went, and who asked for it. Without the watch, such a query reads freed
// memory inside Qt, where the sanitizers do not look, and ends in a segmentation fault that names nothing.
#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <execinfo.h>
#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>

// Qt's hooks for tools that follow objects (QtCore's qhooks_p.h): called as each object is made and
// as each one goes.
extern quintptr Q_CORE_EXPORT qtHookData[];

extern "C" void __asan_describe_address(void* address) __attribute__((weak));

namespace {

enum HookIndex { AddQObject = 3, RemoveQObject = 4 };
using ObjectHook = void (*)(QObject*);

constexpr int kFrames = 28;

struct Story {
    std::string what; // class, object name, accessible name
    void* frames[kFrames] = {};
    int depth = 0;
};

struct Watch {
    std::mutex lock;
    std::unordered_map<const void*, std::string> seen; // the widgets on show: what each is
    std::unordered_map<const void*, Story> dead;       // objects gone, until their address is taken again
    ObjectHook previousAdd = nullptr;
    ObjectHook previousRemove = nullptr;
    bool on = false;
    std::atomic<long> checked{0};
};

Watch& watch()
{
    static auto* instance = new Watch; // outlives every object (it is asked while the last ones go)
    return *instance;
}

std::string describe(const QWidget* widget)
{
    std::string text = widget->metaObject()->className();
    text += " \"" + widget->objectName().toStdString() + "\"";
    if (!widget->accessibleName().isEmpty())
        text += " named \"" + widget->accessibleName().toStdString() + "\"";
    if (const QWidget* parent = widget->parentWidget())
        text += " in " + std::string(parent->metaObject()->className()) + " \"" + parent->objectName().toStdString() + "\"";
    return text;
}

void printFrames(void* const* frames, int depth)
{
    char** names = backtrace_symbols(frames, depth);
    for (int i = 0; i < depth; ++i)
        std::fprintf(stderr, "    #%d %s\n", i, names ? names[i] : "?");
    std::free(names);
}

void added(QObject* object)
{
    Watch& w = watch();
    {
        const std::lock_guard guard(w.lock);
        w.dead.erase(object);
        w.seen.erase(object);
    }
    if (w.previousAdd)
        w.previousAdd(object);
}

void removed(QObject* object)
{
    Watch& w = watch();
    Story story;
    story.depth = backtrace(story.frames, kFrames);
    {
        const std::lock_guard guard(w.lock);
        const auto known = w.seen.find(object);
        if (known != w.seen.end()) {
            story.what = known->second;
            w.seen.erase(known);
        } else {
            story.what = "QObject \"" + object->objectName().toStdString() + "\"";
        }
        w.dead[object] = std::move(story);
    }
    if (w.previousRemove)
        w.previousRemove(object);
}

// What each widget is, taken while it is whole: as it is polished and shown (a widget on its way out is
// no longer the class it was).
class Recorder : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Polish || type == QEvent::Show) && watched->isWidgetType()) {
            std::string what = describe(static_cast<QWidget*>(watched));
            const std::lock_guard guard(watch().lock);
            watch().seen[watched] = std::move(what);
        }
        return false;
    }
};

} // namespace

namespace chaosprobe {

void startA11yWatch()
{
    Watch& w = watch();
    if (w.on)
        return;
    w.on = true;
    w.previousAdd = reinterpret_cast<ObjectHook>(qtHookData[AddQObject]);
    w.previousRemove = reinterpret_cast<ObjectHook>(qtHookData[RemoveQObject]);
    qtHookData[AddQObject] = reinterpret_cast<quintptr>(&added);
    qtHookData[RemoveQObject] = reinterpret_cast<quintptr>(&removed);
    qApp->installEventFilter(new Recorder(qApp));
}

long a11yQueriesChecked()
{
    return watch().checked;
}

} // namespace chaosprobe

// Every call from outside QtGui (Qt's widgets, the program) comes here first.
QAccessibleInterface* QAccessible::queryAccessibleInterface(QObject* object)
{
    using Query = QAccessibleInterface* (*)(QObject*);
    static const auto real = reinterpret_cast<Query>(dlsym(RTLD_NEXT, "_ZN11QAccessible24queryAccessibleInterfaceEP7QObject"));
    Watch& w = watch();
    if (object && w.on) {
        ++w.checked;
        std::unique_lock guard(w.lock);
        const auto gone = w.dead.find(object);
        if (gone != w.dead.end()) {
            const Story story = gone->second;
            guard.unlock();
            std::fprintf(stderr, "a11y watch: an accessible interface was asked for an object already destroyed, at %p: %s\n",
                         static_cast<void*>(object), story.what.c_str());
            std::fprintf(stderr, "  destroyed at:\n");
            printFrames(story.frames, story.depth);
            void* here[kFrames];
            const int depth = backtrace(here, kFrames);
            std::fprintf(stderr, "  asked at:\n");
            printFrames(here, depth);
            if (__asan_describe_address)
                __asan_describe_address(object);
            std::fflush(stderr);
            std::abort();
        }
    }
    return real(object);
}
