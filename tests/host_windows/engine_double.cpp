// A stand-in for the engine library on Windows that records every call the host makes. Its view is a
// plain child window; a forced redraw produces a "frame" on the next turn of the message loop. The
// environment variable QUENRIDGE_TEST_CONSUME names a message number the engine claims to handle.

#include "engine_double.h"
#include "test_record.h"
#include "wide_text.h"

#include <windows.h>
#include <io.h>
#include <shellscalingapi.h>

#include <cstdio>
#include <cwchar>
#include <map>
#include <utility>

namespace engine {
// The plug-in doubles get this type as a pointer and read its name through
// engine_double_registrar_name, so a record line can show which registrar reached which plug-in.
class PluginRegistrar {
public:
    explicit PluginRegistrar(std::string name)
        : name(std::move(name))
    {
    }
    std::string name;
};
} // namespace engine

namespace {

constexpr UINT kFrameMessage = WM_APP + 1;
constexpr wchar_t kViewClassName[] = L"QUENRIDGE_ENGINE_VIEW";

std::string programFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    folder.resize(folder.find_last_of(L"\\/"));
    return widetext::utf8(folder);
}

bool isAbsolute(const std::string& path)
{
    // Looks at the first two characters only: C:\x, \x and /x count as absolute, while data and an
    // empty path count as relative.
    return (path.size() > 1 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

class EngineDouble final : public engine::Engine {
public:
    void reloadSystemFonts() override { testrecord::append("reloadSystemFonts"); }

    void setNextFrameCallback(std::function<void()> callback) override
    {
        testrecord::append("setNextFrameCallback");
        // A callback set before the frame comes replaces the one still waiting.
        nextFrame_ = std::move(callback);
    }

    engine::PluginRegistrar* registrarForPlugin(const std::string& pluginName) override
    {
        testrecord::append("registrar " + pluginName);
        // The lookup makes an empty slot for a new name, so asking twice gives the same registrar;
        // the map owns it and the pointer lasts as long as the engine.
        auto& registrar = registrars_[pluginName];
        if (!registrar)
            registrar = std::make_unique<engine::PluginRegistrar>(pluginName);
        return registrar.get();
    }

    void frame()
    {
        testrecord::append("frame");
        // Empties the slot before the call, so a callback runs for one frame and may set the next
        // one from inside itself.
        if (auto callback = std::exchange(nextFrame_, nullptr))
            callback();
    }

private:
    std::function<void()> nextFrame_;
    std::map<std::string, std::unique_ptr<engine::PluginRegistrar>> registrars_;
};

LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case kFrameMessage:
        // The user data is null until the ViewDouble constructor stores the engine, and a frame
        // without an engine is dropped.
        if (auto* engine = reinterpret_cast<EngineDouble*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            engine->frame();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint marks the area as painted; without it Windows would go on sending WM_PAINT.
        HDC dc = BeginPaint(window, &paint);
        HBRUSH brush = CreateSolidBrush(RGB(0x1F, 0x3A, 0x5F));
        FillRect(dc, &paint.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

HINSTANCE thisModule()
{
    HMODULE module = nullptr;
    // Finds the module by an address inside it, which gives the one this code is linked into even
    // when another program loaded it. The reference count stays as it is, so nothing has to be
    // freed.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&viewProcedure), &module);
    return module;
}

class ViewDouble final : public engine::View {
public:
    ViewDouble(int width, int height, EngineDouble* engine)
    {
        // The static runs the registration for the first view only; a second registration of the
        // same class name would fail.
        static const bool registered = [] {
            WNDCLASSW description{};
            description.lpfnWndProc = viewProcedure;
            description.hInstance = thisModule();
            description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            description.lpszClassName = kViewClassName;
            return RegisterClassW(&description) != 0;
        }();
        (void)registered;
        // A child window needs a parent when it is made and no host window is passed in, so it
        // starts under the message-only parent.
        window_ = CreateWindowExW(0, kViewClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, HWND_MESSAGE, nullptr, thisModule(),
                                  nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(engine));
    }
    ~ViewDouble() override
    {
        // Destroying a parent destroys its children, so the window may be gone before its
        // ViewDouble.
        if (IsWindow(window_))
            DestroyWindow(window_);
    }
    engine::NativeWindow nativeWindow() const override { return window_; }
    HWND window() const { return window_; }

private:
    HWND window_ = nullptr;
};

// Whether a C stream writes to a console: only a console handle takes a console write.
std::string streamKind(FILE* stream)
{
    DWORD written = 0;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    // The text has no length, so the probe prints nothing on a real console.
    return WriteConsoleW(handle, L"", 0, &written, nullptr) ? "console" : "other";
}

} // namespace

namespace engine {

Project::Project(std::string folder)
    : folder_(std::move(folder))
{
}

std::string Project::resolvedFolder() const
{
    return isAbsolute(folder_) ? folder_ : programFolder() + "\\" + folder_;
}

std::string Project::applicationLibraryPath() const
{
    return resolvedFolder() + "\\app.dll";
}

struct ViewController::Impl {
    std::unique_ptr<EngineDouble> engine;
    std::unique_ptr<ViewDouble> view;
    std::string error;
};

ViewController::ViewController(int width, int height, const Project& project)
    : d(std::make_unique<Impl>())
{
    // These lines come before the folder check, so a start that fails is still recorded with its
    // size, console and arguments.
    testrecord::append("ViewController " + std::to_string(width) + " " + std::to_string(height) + " " + project.folder());
    testrecord::append(std::string("console ") + (GetConsoleCP() != 0 ? "yes" : "no"));
    testrecord::append("arguments " + std::to_string(project.entrypointArguments().size()));
    for (const std::string& argument : project.entrypointArguments())
        testrecord::append("argument " + testrecord::hex(argument));

    const DWORD attributes = GetFileAttributesW(widetext::wide(project.resolvedFolder()).c_str());
    // A plain file has attributes too, hence the test of the directory bit. After this return
    // engine and view stay null and errorText tells why.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        d->error = "The project folder does not exist: " + project.resolvedFolder();
        testrecord::append("error no project folder");
        return;
    }
    d->engine = std::make_unique<EngineDouble>();
    d->view = std::make_unique<ViewDouble>(width, height, d->engine.get());
}

ViewController::~ViewController()
{
    testrecord::append("~ViewController");
    // The window keeps a bare pointer to the engine, so it must go first.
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

std::optional<std::intptr_t> ViewController::handleTopLevelWindowProc(NativeWindow, unsigned message, std::uintptr_t, std::intptr_t)
{
    wchar_t consumed[16];
    const DWORD length = GetEnvironmentVariableW(L"QUENRIDGE_TEST_CONSUME", consumed, 16);
    // The length is 0 when the variable is unset and at least 16 when its value does not fit. With
    // the value 26, message 26 alone is claimed.
    if (length == 0 || length >= 16 || std::wcstoul(consumed, nullptr, 10) != message)
        return std::nullopt;
    testrecord::append("consumed " + std::to_string(message));
    return 0;
}

void ViewController::forceRedraw()
{
    testrecord::append("forceRedraw");
    // Posted, not sent: forceRedraw returns first, and the frame is recorded after it from the
    // message loop.
    if (d->view)
        PostMessageW(d->view->window(), kFrameMessage, 0, 0);
}

unsigned monitorDpi(void* monitor)
{
    UINT x = 96;
    UINT y = 96;
    if (FAILED(GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &x, &y)))
        x = 96;
    testrecord::append("monitorDpi " + std::to_string(x));
    return x;
}

void resyncOutputStreams()
{
    testrecord::append("resyncOutputStreams stdout=" + streamKind(stdout) + " stderr=" + streamKind(stderr));
}

} // namespace engine

const char* engine_double_registrar_name(engine::PluginRegistrar* registrar)
{
    return registrar ? registrar->name.c_str() : "(none)";
}
