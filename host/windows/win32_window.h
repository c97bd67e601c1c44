#pragma once
// The program's top-level window: registers its class once per process, opens at a logical origin
// and size scaled to the monitor's DPI, routes messages to a virtual handler, keeps one embedded
// child window filling the client area and follows the system's light or dark theme.

#include <windows.h>

#include <string>

class Win32Window {
public:
    struct Point {
        int x = 0;
        int y = 0;
    };
    struct Size {
        int width = 0;
        int height = 0;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Opens the native window, hidden; origin and size are logical units. True when the window exists
    // and OnWindowCreated succeeded.
    bool OpenWindow(const std::wstring& title, const Point& origin, const Size& size);
    // Runs OnWindowDestroyed, destroys the native window and, with the last window object gone,
    // unregisters the class.
    void DisposeWindow();

    RECT ClientRect();
    void EmbedChildWindow(HWND child);
    // When set, the destruction of the native window ends the message loop (exit code 0).
    void SetExitOnClose(bool value);
    // Shows the window in its normal state; true when it was visible before.
    bool MakeVisible();

    HWND TopWindow() const { return top_window; }

    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool OnWindowCreated();
    virtual void OnWindowDestroyed();

private:
    bool exit_on_close = false;
    HWND top_window = nullptr;
    HWND child_window = nullptr;
};

// Gives the window a dark title bar when the user's apps use the dark theme, a light one otherwise;
// leaves it alone when the setting cannot be read.
void ApplySystemTheme(HWND window);
