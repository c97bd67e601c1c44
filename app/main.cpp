#include "main.h"

#include "core/detach.h"
#include "core/logging.h"
#include "core/route_names.h"
#include "core/route_registry.h"
#include "engine/application.h"
#include "shared/network/styles/style_sheet.h"

#include <QtGlobal>

#ifdef QUENRIDGE_MODULES_LIBRARY
#include "core/side_library.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>
#else
#include "modules/modules.h"
#endif

namespace {

void reportUnregisteredRoutes()
{
    if (const QStringList missing = route::unregistered(); !missing.isEmpty())
        qCWarning(lcShell).noquote() << "Routes without a screen:" << missing.join(QStringLiteral(", "));
}

#ifdef QUENRIDGE_MODULES_LIBRARY

// The business modules live in a library of their own beside this one, loaded once the first screen has
// been drawn, or earlier when one of their screens is asked for first: the sign-in screen shows without
// their code being mapped or relocated.
void loadModules()
{
    static bool loaded = false;
    if (std::exchange(loaded, true))
        return;
    routes::setLoader(nullptr);
    // Their looks are in the application sheet already (see styles::holdAreaSheets): loading them styles
    // no screen again.
    // The modules bind to this library's code: they must find it before their own copies of the shell's
    // inline functions and static locals, so that the process holds one of each.
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&loadModules), &self) == 0 || !self.dli_fname ||
        !dlopen(self.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_GLOBAL)) {
        qCCritical(lcShell).noquote() << "The module screens are not available: the application library cannot be shared with them";
        return;
    }
    const QString path = core::sideLibraryPath(QStringLiteral(QUENRIDGE_MODULES_LIBRARY));
    void* library = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_LOCAL);
    using Register = void (*)();
    const auto registerModules = library ? reinterpret_cast<Register>(dlsym(library, "quenridge_register_modules")) : nullptr;
    if (!registerModules) {
        const char* reason = dlerror();
        qCCritical(lcShell).noquote() << "The module screens are not available:" << path
                                      << (reason ? QString::fromLocal8Bit(reason) : QStringLiteral("no entry point"));
        return;
    }
    registerModules(); // the library stays loaded: its screens' code is in it
    reportUnregisteredRoutes();
}

// Loads the modules a moment after the first paint in the view, when the first frame is on the screen.
// It watches the whole application until then: the view itself is not painted where opaque screens
// cover it.
class AfterFirstFrame final : public QObject {
public:
    explicit AfterFirstFrame(QWidget* view)
        : QObject(view)
        , view_(view)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && view_ &&
            (watched == view_ || view_->isAncestorOf(static_cast<QWidget*>(watched)))) {
            QCoreApplication::instance()->removeEventFilter(this);
            deleteLater();
            QTimer::singleShot(kIdle, &loadModules);
        }
        return false;
    }

private:
    static constexpr int kIdle = 50; // ms: the frame is presented first
    QPointer<QWidget> view_;
};

#endif

} // namespace

// Run by the engine on a thread of its own once this library is loaded, while the toolkit starts.
extern "C" Q_DECL_EXPORT void quenridge_app_prepare()
{
    styles::readFontConfiguration();
}

extern "C" Q_DECL_EXPORT void quenridge_app_main(engine::AppContext* context)
{
#ifdef QUENRIDGE_MODULES_LIBRARY
    // Routes exist before any module screen is pushed: asking for one loads the modules first.
    routes::setLoader(&loadModules);
    // The sign-in screen, when it is the first, is drawn with its own sheets alone.
    styles::holdAreaSheets(true);
    if (context->view)
        new AfterFirstFrame(context->view);
    else
        QTimer::singleShot(0, &loadModules);
#else
    // Each module adds its screens to the route registry before the first screen is shown.
    modules::registerAll();
#endif
    detach(main::main(context));
#ifndef QUENRIDGE_MODULES_LIBRARY
    reportUnregisteredRoutes();
#endif
}
