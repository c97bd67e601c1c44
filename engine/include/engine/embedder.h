#pragma once
// The embedding interface of the UI engine, as the host program sees it. Deliberately free of Qt so
// that every host (the portable one and the Windows one) compiles against the same declarations.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if defined(_WIN32)
#if defined(ENGINE_BUILDING)
#define ENGINE_EXPORT __declspec(dllexport)
#else
#define ENGINE_EXPORT __declspec(dllimport)
#endif
#else
#define ENGINE_EXPORT __attribute__((visibility("default")))
#endif

namespace engine {

class PluginRegistrar;
class Engine;
class View;

// Native window handle: an HWND on Windows, a QWidget* on the portable build.
using NativeWindow = void*;

// What the engine is started on: the project folder (assets and the compiled application code) and
// the arguments handed to the application's entry point.
class ENGINE_EXPORT Project {
public:
    explicit Project(std::string folder);

    const std::string& folder() const { return folder_; }
    // Absolute folder, resolved against the program's own folder when relative.
    std::string resolvedFolder() const;
    // The compiled application code inside the folder ("app.so", "app.dll" on Windows).
    std::string applicationLibraryPath() const;

    void setEntrypointArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
    const std::vector<std::string>& entrypointArguments() const { return arguments_; }

private:
    std::string folder_;
    std::vector<std::string> arguments_;
};

// Loads the project's application library (and the libraries it links) on a thread of its own, so that
// mapping and relocating them runs beside the start of the toolkit; the view controller then finds the
// library loaded. The load starts once the toolkit has loaded its platform plugin, which would otherwise
// wait for it. The thread then runs the library's preparation, when it exports one. Made before the
// QApplication; a library that cannot be loaded here is reported by the view controller as before. The
// destructor waits for the thread.
class ENGINE_EXPORT ApplicationPreload {
public:
    explicit ApplicationPreload(const Project& project);
    ~ApplicationPreload();
    ApplicationPreload(const ApplicationPreload&) = delete;
    ApplicationPreload& operator=(const ApplicationPreload&) = delete;

private:
    struct Loading;
    std::unique_ptr<Loading> d;
};

// Starts an engine on a project and makes its view. Either may be missing when start-up failed.
class ENGINE_EXPORT ViewController {
public:
    ViewController(int width, int height, const Project& project);
    ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    Engine* engine() const;
    View* view() const;

    // Offers a top-level window message to the engine and its plug-ins. Answers the result to return
    // when one of them handled it; never handled off Windows.
    std::optional<std::intptr_t> handleTopLevelWindowProc(NativeWindow window, unsigned message, std::uintptr_t wparam,
                                                          std::intptr_t lparam);
    // Runs the application's entry point now, once: call it after registering the host's plug-ins.
    // What the application starts in it (its stores open on their own thread) then runs while the event
    // loop starts. Without it, the entry point runs on the loop's first turn.
    void startApplication();
    // Schedules a frame even when nothing changed (held back until the first screen is in place).
    void forceRedraw();

    // Why start-up failed, empty when it did not.
    const std::string& errorText() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

class ENGINE_EXPORT View {
public:
    virtual ~View() = default;
    virtual NativeWindow nativeWindow() const = 0;
};

class ENGINE_EXPORT Engine {
public:
    virtual ~Engine() = default;
    virtual void reloadSystemFonts() = 0;
    // Runs once, when the engine has produced its next frame. The first frame comes once the
    // application has put its first screen in the view.
    virtual void setNextFrameCallback(std::function<void()> callback) = 0;
    // The registrar through which a plug-in attaches its channels; the same object for the same name.
    virtual PluginRegistrar* registrarForPlugin(const std::string& pluginName) = 0;
};

// DPI of a monitor (96 is 100 %); 96 when the monitor is unknown. `monitor` is the platform's own
// monitor handle, as its host finds it for a point of the desktop: an HMONITOR on Windows; a QScreen
// where the windowing system has no monitor handle of its own (X11, Wayland).
ENGINE_EXPORT unsigned monitorDpi(void* monitor);
// After standard output and error were reopened, the engine's own output follows them.
ENGINE_EXPORT void resyncOutputStreams();

} // namespace engine
