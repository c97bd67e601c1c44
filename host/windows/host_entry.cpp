/*
 * Prepares the process before the engine starts: a console for the output streams, and the launch
 * arguments as UTF-8. CollectLaunchArguments passes each wide argument through WideToUtf8, so an
 * argument that cannot be converted stays in the list as an empty string.
 */
#include "host_entry.h"

#include "engine/embedder.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <io.h>
#include <iostream>

void OpenDebugConsole()
{
    if (!AllocConsole())
        return;
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio(true);
    engine::resyncOutputStreams();
}

std::vector<std::string> CollectLaunchArguments()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> list;
    // With three entries, program name included, two are reserved; the test keeps a count of 0
    // from becoming a huge unsigned size.
    list.reserve(count > 1 ? count - 1 : 0);
    for (int i = 1; i < count; ++i)
        list.push_back(WideToUtf8(arguments[i]));
    LocalFree(arguments);
    return list;
}

std::string WideToUtf8(const wchar_t* text)
{
    if (!text)
        return {};
    // Length -1 counts the terminating zero: "é" gives 3, cut to 2 below.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::string converted(size, '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, converted.data(), size, nullptr, nullptr) == 0)
        return {};
    converted.resize(size - 1); // without the terminating zero
    return converted;
}
