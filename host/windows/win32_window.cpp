/*
 * Runs a native top-level window whose messages reach a C++ object. OpenWindow passes the object
 * to CreateWindowExW, WindowProcedure stores it in the window's user data at WM_NCCREATE, and
 * later messages go from there to the virtual HandleMessage. The window class is shared by all
 * objects of the process: the first OpenWindow registers it, and the count of live objects decides
 * when it is unregistered. All of this state is unguarded, so it belongs to one thread.
 */
#include "win32_window.h"

#include "engine/embedder.h"
#include "host_startup.h"

#include <dwmapi.h>

#include <cstdint>
#include <optional>

namespace {

constexpr const wchar_t kWindowClassName[] = L"QUENRIDGE_HOST_WINDOW";
constexpr int kAppIconResource = 101;
// Not declared by every SDK's dwmapi.h.
constexpr DWORD kUseImmersiveDarkMode = 20;
constexpr const wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t kAppsUseLightTheme[] = L"AppsUseLightTheme";

// Window objects alive in the process; the class is unregistered when it drops to 0.
std::int32_t live_window_count = 0;

struct HostWindowClass {
    bool registered = false;
};

HostWindowClass& WindowClass()
{
    static HostWindowClass instance; // made at first use, kept until the process ends
    return instance;
}

void RegisterWindowClass()
{
    HostWindowClass& window_class = WindowClass();
    if (window_class.registered)
        return;
    const HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSW description{};
    description.style = CS_HREDRAW | CS_VREDRAW;
    description.lpfnWndProc = Win32Window::WindowProcedure;
    description.cbClsExtra = 0;
    description.cbWndExtra = 0;
    description.hInstance = module;
    description.hIcon = LoadIconW(module, MAKEINTRESOURCEW(kAppIconResource));
    description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Without a background brush the system does not erase the client area, which the embedded
    // child is meant to cover.
    description.hbrBackground = nullptr;
    description.lpszMenuName = nullptr;
    description.lpszClassName = kWindowClassName;
    // A failed registration shows as a failed window creation.
    RegisterClassW(&description);
    window_class.registered = true;
}

void UnregisterWindowClass()
{
    UnregisterClassW(kWindowClassName, nullptr);
    WindowClass().registered = false;
}

// Lets the system scale the caption and borders with the monitor's DPI where it offers that.
void EnableNonClientScaling(HWND window)
{
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);
    // Looked up at run time, so that the program still starts on a system whose User32 does not
    // export the function.
    if (auto enable = reinterpret_cast<EnableNonClientDpiScalingFunction>(
            reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        enable(window);
    FreeLibrary(user32);
}

} // namespace

Win32Window::Win32Window()
{
    ++live_window_count;
}

Win32Window::~Win32Window()
{
    // The count drops first, so that DisposeWindow sees 0 for the last object and unregisters the
    // class. By now the derived part is gone: virtual calls made from here reach this class's own
    // versions, and a derived class must release its own resources in its own destructor.
    --live_window_count;
    DisposeWindow();
}

bool Win32Window::OpenWindow(const std::wstring& title, const Point& origin, const Size& size)
{
    // Opening again replaces the earlier window. This object is still counted, so the class stays
    // registered.
    DisposeWindow();
    RegisterWindowClass();

    const POINT target{origin.x, origin.y};
    // The nearest monitor is taken even when the origin lies off every screen, so there is a DPI
    // to scale by.
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    const unsigned dpi = engine::monitorDpi(monitor);
    const host::Geometry scaled = host::scaleToDpi({origin.x, origin.y, size.width, size.height}, dpi);

    HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, scaled.x, scaled.y, scaled.width, scaled.height,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    ApplySystemTheme(window);
    // When this gives false the native window still exists, hidden, until DisposeWindow or the
    // destructor destroys it.
    return OnWindowCreated();
}

void Win32Window::DisposeWindow()
{
    // OnWindowDestroyed runs here while the native window still exists, and again from WM_DESTROY,
    // which DestroyWindow sends before it returns. An override must therefore bear being called
    // twice, and also with no window ever opened.
    OnWindowDestroyed();
    if (top_window) {
        DestroyWindow(top_window);
        top_window = nullptr;
    }
    if (live_window_count == 0)
        UnregisterWindowClass();
}

RECT Win32Window::ClientRect()
{
    RECT frame{};
    GetClientRect(top_window, &frame);
    return frame;
}

void Win32Window::EmbedChildWindow(HWND child)
{
    child_window = child;
    // The child's position counts from its parent's client area, so it gets its parent before it
    // is moved.
    SetParent(child, top_window);
    const RECT frame = ClientRect();
    MoveWindow(child, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(child);
}

void Win32Window::SetExitOnClose(bool value)
{
    exit_on_close = value;
}

bool Win32Window::MakeVisible()
{
    return ShowWindow(top_window, SW_SHOWNORMAL) != 0;
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // WM_NCCREATE carries the pointer given to CreateWindowExW. Messages that arrive earlier find
    // no object and take the default handling. top_window is set here because further messages,
    // such as WM_SIZE, can reach HandleMessage before CreateWindowExW returns.
    if (message == WM_NCCREATE) {
        auto* creation = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(creation->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        EnableNonClientScaling(window);
        self->top_window = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->HandleMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        // Cleared first, so that neither OnWindowDestroyed nor a later DisposeWindow uses a handle
        // that is being destroyed.
        top_window = nullptr;
        OnWindowDestroyed();
        if (live_window_count == 0)
            UnregisterWindowClass();
        if (exit_on_close)
            PostQuitMessage(0);
        return 0;
    case WM_SIZE: {
        const RECT frame = ClientRect();
        // There is no child yet while the window is being created.
        if (child_window)
            MoveWindow(child_window, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
        return 0;
    }
    // Keyboard input belongs to the child, so activating the frame passes the focus on.
    case WM_ACTIVATE:
        if (child_window)
            SetFocus(child_window);
        return 0;
    case WM_DPICHANGED: {
        // The system suggests a rectangle already scaled for the new DPI. Taking it changes the
        // window's size, and the resulting WM_SIZE fits the child again.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(window);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool Win32Window::OnWindowCreated()
{
    return true;
}

void Win32Window::OnWindowDestroyed()
{
}

void ApplySystemTheme(HWND window)
{
    DWORD light = 0;
    // In: the buffer's size; out: the bytes read. A missing value, or one that is not a DWORD,
    // fails the call and is passed on as none, not as 0.
    DWORD size = sizeof(light);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightTheme, RRF_RT_REG_DWORD, nullptr, &light, &size);
    const std::optional<std::int32_t> dark = host::darkTitleBarFlag(status == ERROR_SUCCESS ? std::optional<std::uint32_t>(light)
                                                                                            : std::nullopt);
    if (!dark)
        return;
    // The attribute is read as a four-byte BOOL, so the flag is copied into one.
    BOOL flag = *dark;
    DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &flag, sizeof(flag));
}
