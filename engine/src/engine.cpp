#include "engine/application.h"
#include "engine/embedder.h"
#include "engine/plugin_registrar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLibrary>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>

#ifdef Q_OS_WIN
#include <windows.h>
#include <shellscalingapi.h>
#else
#include <dlfcn.h>
#include <link.h>

#include <chrono>
#include <cstring>
#endif
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <map>
#include <thread>
#include <utility>

namespace engine {

// ---- channels -------------------------------------------------------------------------------

MethodResult MethodResult::success(boost::json::value value)
{
    MethodResult r;
    r.kind = Kind::Success;
    r.value = std::move(value);
    return r;
}

MethodResult MethodResult::error(std::string code, std::string message, boost::json::value details)
{
    MethodResult r;
    r.kind = Kind::Error;
    r.errorCode = std::move(code);
    r.errorMessage = std::move(message);
    r.value = std::move(details);
    return r;
}

MethodResult MethodResult::notImplemented()
{
    return MethodResult{};
}

void Messenger::setMethodHandler(const std::string& channel, MethodHandler handler)
{
    if (handler)
        handlers_[channel] = std::move(handler);
    else
        handlers_.erase(channel);
}

bool Messenger::hasHandler(const std::string& channel) const
{
    return handlers_.count(channel) != 0;
}

void Messenger::invokeMethod(const std::string& channel, const std::string& method, boost::json::value arguments, Reply reply,
                             QWidget* caller)
{
    // Replies always arrive on a later turn of the loop, and at most once, whatever the handler does.
    auto once = [reply = std::move(reply), done = std::make_shared<bool>(false)](MethodResult result) {
        if (*done || !reply)
            return;
        *done = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [reply, result = std::move(result)]() mutable { reply(std::move(result)); });
    };
    auto it = handlers_.find(channel);
    if (it == handlers_.end()) {
        MethodResult missing;
        missing.kind = MethodResult::Kind::MissingPlugin;
        missing.errorMessage = "No implementation found for method " + method + " on channel " + channel;
        once(std::move(missing));
        return;
    }
    MethodHandler handler = it->second; // the handler may replace itself while it runs
    // A handler may call another method itself: the outer call's caller is back once it returns.
    const auto restore = qScopeGuard([this, outer = std::exchange(caller_, caller)] { caller_ = outer; });
    handler(method, arguments, once);
}

// ---- project --------------------------------------------------------------------------------

Project::Project(std::string folder)
    : folder_(std::move(folder))
{
}

namespace {

// The folder of the running program; found without the application object too, which the preload of
// the application library runs before.
QString programFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
#ifdef Q_OS_WIN
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return length == 0 || length == MAX_PATH ? QString() : QFileInfo(QString::fromWCharArray(path, int(length))).absolutePath();
#else
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
#endif
}

} // namespace

std::string Project::resolvedFolder() const
{
    const QString folder = QString::fromStdString(folder_);
    if (QDir::isAbsolutePath(folder))
        return QDir::cleanPath(folder).toStdString();
    return QDir(programFolder()).filePath(folder).toStdString();
}

std::string Project::applicationLibraryPath() const
{
#if defined(_WIN32)
    const char* name = "app.dll";
#else
    const char* name = "app.so";
#endif
    return QDir(QString::fromStdString(resolvedFolder())).filePath(name).toStdString();
}

// ---- preload ----------------------------------------------------------------------------------

#ifndef Q_OS_WIN
namespace {

// Waits, for a bounded time, until the toolkit has loaded its platform plugin. The QApplication loads
// it early in its construction, and every load and symbol lookup takes the dynamic loader's one lock: a
// load of ours started first would hold the interface thread there for all of its 10 ms or so. Loaded
// after the plugin, the library is ready about when the application object is.
void awaitPlatformPlugin()
{
    const auto loaded = [] {
        return dl_iterate_phdr(
                   [](dl_phdr_info* info, size_t, void*) { return info->dlpi_name && std::strstr(info->dlpi_name, "/platforms/") ? 1 : 0; },
                   nullptr) != 0;
    };
    constexpr auto kPoll = std::chrono::microseconds(250);
    constexpr int kPolls = 80; // 20 ms, beyond which the library loads anyway
    for (int poll = 0; poll < kPolls && !loaded(); ++poll)
        std::this_thread::sleep_for(kPoll);
}

} // namespace
#endif

struct ApplicationPreload::Loading {
    std::thread thread;
    void* handle = nullptr;
};

ApplicationPreload::ApplicationPreload(const Project& project)
    : d(std::make_unique<Loading>())
{
    d->thread = std::thread([loading = d.get(), path = project.applicationLibraryPath()] {
#ifdef Q_OS_WIN
        const HMODULE library = LoadLibraryW(QString::fromStdString(path).toStdWString().c_str());
        const auto prepare = library ? reinterpret_cast<AppPreparePoint>(GetProcAddress(library, kAppPrepareSymbol)) : nullptr;
#else
        awaitPlatformPlugin();
        // As the view controller's QLibrary loads it: lazily bound, its symbols kept to itself.
        void* library = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        const auto prepare = library ? reinterpret_cast<AppPreparePoint>(dlsym(library, kAppPrepareSymbol)) : nullptr;
#endif
        loading->handle = library;
        if (prepare)
            prepare();
    });
}

// The view controller holds the library from its own load on; this drops the preload's hold only.
ApplicationPreload::~ApplicationPreload()
{
    d->thread.join();
    if (!d->handle)
        return;
#ifdef Q_OS_WIN
    FreeLibrary(static_cast<HMODULE>(d->handle));
#else
    dlclose(d->handle);
#endif
}

// ---- engine and view ------------------------------------------------------------------------

namespace {

class ViewWidget final : public QWidget, public View {
public:
    ViewWidget(int width, int height)
    {
        setObjectName("engineView");
        resize(width, height);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    NativeWindow nativeWindow() const override { return const_cast<ViewWidget*>(this); }
};

class EngineImpl final : public Engine {
public:
    explicit EngineImpl(ViewWidget* view)
        : view_(view)
    {
    }

    void reloadSystemFonts() override
    {
        // Qt reads the font configuration on demand; dropping its caches picks up changes.
        QFontDatabase::removeAllApplicationFonts();
    }

    void setNextFrameCallback(std::function<void()> callback) override { nextFrame_ = std::move(callback); }

    PluginRegistrar* registrarForPlugin(const std::string& pluginName) override
    {
        auto it = registrars_.find(pluginName);
        if (it == registrars_.end())
            it = registrars_.emplace(pluginName, std::make_unique<PluginRegistrar>(pluginName, messenger_, view_)).first;
        return it->second.get();
    }

    void scheduleFrame()
    {
        // Until the application has put its first screen in the view, a frame would show nothing.
        if (!firstScreenReady_) {
            framePending_ = true;
            return;
        }
        QPointer<QWidget> view(view_.data());
        QTimer::singleShot(0, view_.data(), [this, view] {
            if (!view)
                return;
            view->update();
            if (auto callback = std::exchange(nextFrame_, {}))
                callback();
        });
    }

    void runEntry()
    {
        if (const AppEntryPoint entry = std::exchange(entry_, nullptr))
            entry(&context_);
    }

    void markFirstScreenReady()
    {
        if (std::exchange(firstScreenReady_, true))
            return;
        if (std::exchange(framePending_, false))
            scheduleFrame();
    }

    Messenger messenger_;
    QPointer<ViewWidget> view_;
    bool firstScreenReady_ = false;
    bool framePending_ = false;
    std::function<void()> nextFrame_;
    std::map<std::string, std::unique_ptr<PluginRegistrar>> registrars_;
    QLibrary library_;
    AppEntryPoint entry_ = nullptr;
    AppContext context_;
};

} // namespace

struct ViewController::Impl {
    std::unique_ptr<ViewWidget> view;
    std::unique_ptr<EngineImpl> engine;
    std::string error;
};

ViewController::ViewController(int width, int height, const Project& project)
    : d(std::make_unique<Impl>())
{
    const QString folder = QString::fromStdString(project.resolvedFolder());
    if (!QFileInfo(folder).isDir()) {
        d->error = "The project folder does not exist: " + folder.toStdString();
        return;
    }
    auto view = std::make_unique<ViewWidget>(width, height);
    auto engine = std::make_unique<EngineImpl>(view.get());
    engine->library_.setFileName(QString::fromStdString(project.applicationLibraryPath()));
    if (!engine->library_.load()) {
        d->error = engine->library_.errorString().toStdString();
        return;
    }
    auto entry = reinterpret_cast<AppEntryPoint>(engine->library_.resolve(kAppEntrySymbol));
    if (!entry) {
        d->error = std::string("The application has no entry point ") + kAppEntrySymbol;
        return;
    }
    engine->context_.view = view.get();
    engine->context_.messenger = &engine->messenger_;
    engine->context_.arguments = project.entrypointArguments();
    EngineImpl* raw = engine.get();
    engine->context_.firstScreenReady = [raw] { raw->markFirstScreenReady(); };

    // The entry point runs when the host starts the application, after registering its plug-ins, or
    // else on the next turn of the loop.
    engine->entry_ = entry;
    QTimer::singleShot(0, view.get(), [raw] { raw->runEntry(); });

    d->view = std::move(view);
    d->engine = std::move(engine);
}

ViewController::~ViewController()
{
    // The view (and the application's widgets inside it) go before the library that holds their code.
    d->view.reset();
    d->engine.reset();
}

Engine* ViewController::engine() const
{
    return d->engine.get();
}
View* ViewController::view() const
{
    return d->view.get();
}
const std::string& ViewController::errorText() const
{
    return d->error;
}

std::optional<std::intptr_t> ViewController::handleTopLevelWindowProc(NativeWindow, unsigned, std::uintptr_t, std::intptr_t)
{
    return std::nullopt;
}

void ViewController::startApplication()
{
    if (d->engine)
        d->engine->runEntry();
}

void ViewController::forceRedraw()
{
    if (d->engine)
        d->engine->scheduleFrame();
}

unsigned monitorDpi(void* monitor)
{
    if (!monitor)
        return 96;
#ifdef Q_OS_WIN
    // An HMONITOR: the system answers its effective DPI.
    UINT x = 96;
    UINT y = 96;
    if (FAILED(GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &x, &y)))
        return 96;
    return unsigned(x);
#else
    return unsigned(static_cast<QScreen*>(monitor)->logicalDotsPerInch());
#endif
}

void resyncOutputStreams()
{
}

} // namespace engine
