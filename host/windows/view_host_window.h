#pragma once
// The main window filled with the engine's view: it starts the engine on the project, registers the
// native plug-ins, offers every message to the engine first and shows itself on the first frame.

#include "win32_window.h"

#include "engine/embedder.h"

#include <memory>

class ViewHostWindow : public Win32Window {
public:
    explicit ViewHostWindow(const engine::Project& project);
    ~ViewHostWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    engine::Project project;
    std::unique_ptr<engine::ViewController> view_controller;
};
