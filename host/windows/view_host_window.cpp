#include "view_host_window.h"

#include "host_startup.h"

#include <optional>

ViewHostWindow::ViewHostWindow(const engine::Project& project)
    : project(project)
{
}

ViewHostWindow::~ViewHostWindow()
{
    view_controller.reset();
}

LRESULT ViewHostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (view_controller) {
        if (const std::optional<std::intptr_t> result = view_controller->handleTopLevelWindowProc(window, message, wparam, lparam))
            return *result;
    }
    // A controller whose engine failed to start has nothing to reload.
    if (message == WM_FONTCHANGE && view_controller && view_controller->engine())
        view_controller->engine()->reloadSystemFonts();
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

bool ViewHostWindow::OnWindowCreated()
{
    if (!Win32Window::OnWindowCreated())
        return false;

    const RECT frame = ClientRect();
    // The new controller takes the field before an earlier one is destroyed.
    view_controller = std::make_unique<engine::ViewController>(frame.right - frame.left, frame.bottom - frame.top, project);
    engine::Engine* engine = view_controller->engine();
    if (!engine || !view_controller->view())
        return false;

    host::RegisterNativePlugins(*engine);
    EmbedChildWindow(static_cast<HWND>(view_controller->view()->nativeWindow()));
    engine->setNextFrameCallback([this] { MakeVisible(); });
    view_controller->forceRedraw();
    return true;
}

void ViewHostWindow::OnWindowDestroyed()
{
    if (view_controller) {
        // The field is none before the view and its engine end.
        std::unique_ptr<engine::ViewController> ending = std::move(view_controller);
        ending.reset();
    }
    Win32Window::OnWindowDestroyed();
}
