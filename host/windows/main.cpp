// The program's entry: console, COM apartment, the engine's project on "data" with the launch
// arguments, the main window and the message loop until the window is closed.

#include "host_entry.h"
#include "host_startup.h"
#include "view_host_window.h"

#include "engine/embedder.h"

#include <windows.h>
#include <objbase.h>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        OpenDebugConsole();

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    engine::Project project(host::kProjectFolder);
    project.setEntrypointArguments(CollectLaunchArguments());

    ViewHostWindow window(project);
    const std::wstring title(host::kWindowTitle.begin(), host::kWindowTitle.end());
    if (!window.OpenWindow(title, {host::kOriginX, host::kOriginY}, {host::kWidth, host::kHeight}))
        return 1;
    window.SetExitOnClose(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    return 0;
}
