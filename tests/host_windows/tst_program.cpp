// quenridge.exe started as its own process, the way a user or a console starts it.

#include "harness.h"
#include "test_record.h"

#include <optional>

using harness::Record;
using harness::reg;

namespace {

// The inner quotes are for reg.exe, which would otherwise split the key at its spaces.
const std::wstring kDesktopKey = L"\"HKCU\\Control Panel\\Desktop\"";
const std::wstring kPersonalizeKey = L"\"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize\"";

// Writes a per-user registry value that outlasts the test program, so a case that changes it puts
// 96 back at its end. It has to be called before the program under test starts. The /f switch
// overwrites without a question that nobody could answer.
void setDpi(unsigned dpi)
{
    CHECK_EQ(reg(L"add " + kDesktopKey + L" /v LogPixels /t REG_DWORD /d " + std::to_wstring(dpi) + L" /f"), DWORD(0));
}

// Sets "AppsUseLightTheme" from reg.exe's type and data arguments, or removes it.
void setAppsUseLightTheme(const std::optional<std::wstring>& typeAndData)
{
    // Adding must succeed, but the result of a removal is ignored, because reg.exe also fails when
    // the value is already absent.
    if (typeAndData)
        CHECK_EQ(reg(L"add " + kPersonalizeKey + L" /v AppsUseLightTheme " + *typeAndData + L" /f"), DWORD(0));
    else
        reg(L"delete " + kPersonalizeKey + L" /v AppsUseLightTheme /f");
}

struct Options {
    std::wstring arguments;           // the command line after the program's name
    std::wstring folder;              // where the program lies; the test program's own folder when empty
    WORD showCommand = SW_SHOWNORMAL; // given through the start-up information
    HANDLE output = nullptr;          // standard output and error, when given
};

// One run of quenridge.exe; a run still going at the end is terminated.
class Program {
public:
    // A failed start is reported here and leaves an object that can still be used: shownWindow
    // then gives null and exitCode gives no value.
    explicit Program(const Options& options = {}, DWORD creationFlags = 0)
    {
        const std::wstring folder = options.folder.empty() ? harness::programFolder() : options.folder;
        // The quotes keep a folder with spaces in one piece, so that the options begin at the
        // program's first argument.
        std::wstring commandLine = L"\"" + folder + L"\\quenridge.exe\"";
        if (!options.arguments.empty())
            commandLine += L" " + options.arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = options.showCommand;
        if (options.output) {
            startup.dwFlags |= STARTF_USESTDHANDLES;
            startup.hStdOutput = startup.hStdError = options.output;
        }
        // Handles are inherited only when an output handle is given, and that handle must itself
        // be inheritable. The program's folder is also its working directory.
        started_ = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, options.output != nullptr, creationFlags, nullptr,
                                  folder.c_str(), &startup, &process_) != 0;
        CHECK(started_);
    }
    ~Program()
    {
        if (!started_)
            return;
        // A wait of 0 asks whether the process is still running. This keeps a failed case from
        // leaving a program behind that would disturb the next one.
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(process_.hProcess, 99);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    // A copy would close the same process handles a second time.
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    DWORD id() const { return process_.dwProcessId; }
    HANDLE handle() const { return process_.hProcess; }

    // The process's shown top-level window, once it is there.
    HWND shownWindow(DWORD milliseconds = harness::room) const
    {
        const ULONGLONG end = GetTickCount64() + milliseconds;
        while (started_) {
            if (HWND window = findShownWindow(id()))
                return window;
            // The wait on the process is also the pause between two searches: it takes 20 ms while
            // the program runs and ends at once when it exits, so a program that dies early does
            // not use up the whole time.
            if (GetTickCount64() >= end || WaitForSingleObject(process_.hProcess, 20) != WAIT_TIMEOUT)
                break;
        }
        return nullptr;
    }

    // No value means that the program did not start or was still running when the time ran out.
    // Comparing with an optional 0 therefore fails in both cases as well as for another exit code.
    std::optional<DWORD> exitCode(DWORD milliseconds = harness::room) const
    {
        if (!started_ || WaitForSingleObject(process_.hProcess, milliseconds) != WAIT_OBJECT_0)
            return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }

    // Closes the window as the user does and answers the exit code.
    std::optional<DWORD> close(HWND window) const
    {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return exitCode();
    }

    // EnumWindows goes through the top-level windows of all processes, so the filter leaves out
    // those of other processes, hidden ones and those with an owner, such as dialogs.
    static HWND findShownWindow(DWORD processId)
    {
        struct Search {
            DWORD processId;
            HWND found;
        } search{processId, nullptr};
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner != s->processId || !IsWindowVisible(window) || GetWindow(window, GW_OWNER))
                    return TRUE;
                // Returning FALSE ends the search at the first match. EnumWindows then returns
                // FALSE as well, which is why its result is not looked at.
                s->found = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

private:
    bool started_ = false;
    PROCESS_INFORMATION process_{};
};

std::wstring titleOf(HWND window)
{
    wchar_t title[256];
    const int length = GetWindowTextW(window, title, 256);
    return {title, std::size_t(length > 0 ? length : 0)};
}

RECT rectOf(HWND window)
{
    RECT frame{};
    GetWindowRect(window, &frame);
    return frame;
}

// The order counts, as the expected calls are built from this list and compared in sequence. Each
// entry is the stem of two names: Share gives SharePlugin and SharePluginRegisterWithRegistrar.
const char* const kPlugins[] = {
    "AudioPlayback", "EmojiPicker", "FileSelector",   "PushCore", "PdfRender",
    "Permissions",   "Printing",    "AudioRecording", "Share",    "UrlLauncher",
};

// The engine calls of one run in the order they came, without the per-run details.
std::vector<std::string> engineCalls(const Record& record)
{
    // No line can start with two of these, so each call is taken at most once. The ViewController
    // line is left out because its size depends on the window, and so are the console, argument
    // and DPI lines.
    static const char* const kinds[] = {"registrar ", "plugin ", "setNextFrameCallback", "forceRedraw", "frame", "~ViewController"};
    std::vector<std::string> calls;
    for (const std::string& line : record.lines())
        for (const char* kind : kinds)
            if (line.rfind(kind, 0) == 0)
                calls.push_back(line);
    return calls;
}

std::vector<std::string> argumentsOf(const Record& record)
{
    std::vector<std::string> arguments;
    // The space at the end of the prefix keeps out the count line, such as "arguments 2"; 9 is the
    // length of the prefix.
    for (const std::string& line : record.linesStartingWith("argument "))
        arguments.push_back(line.substr(9));
    return arguments;
}

// The process id keeps runs that share the temporary folder from using each other's files.
std::wstring scratchFolder(const wchar_t* name)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + name + std::to_wstring(GetCurrentProcessId());
}

} // namespace

// Follows one whole run from start to exit. The window and its view are checked while the program
// is up, the record after it has ended.
TEST_CASE(program_starts_engine_registers_plugins_shows_and_exits_0)
{
    setDpi(96);
    // Made before the program, which inherits the record's environment variable when it starts.
    Record record;
    // Started minimised: the first frame still shows the window in its normal state.
    Program program({.showCommand = SW_SHOWMINNOACTIVE});
    HWND window = program.shownWindow();
    CHECK(window != nullptr);
    if (!window)
        return;
    CHECK_EQ(harness::utf8(titleOf(window)), std::string("TOLVANE"));
    CHECK(!IsIconic(window));

    RECT client{};
    GetClientRect(window, &client);
    HWND view = GetWindow(window, GW_CHILD);
    CHECK(view != nullptr);
    RECT place = rectOf(view);
    // Treats the rectangle as two points and turns screen coordinates into the window's client
    // coordinates, so a view that fills the window equals the client rectangle.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    CHECK_EQ(place, client);

    // The program has to end before the record is read, since "~ViewController" is written on the
    // way out.
    CHECK_EQ(program.close(window), std::optional<DWORD>(0));

    CHECK(record.contains("ViewController " + std::to_string(client.right) + " " + std::to_string(client.bottom) + " data"));
    std::vector<std::string> expected;
    // Each plug-in must be registered with its own registrar right after that was asked for,
    // before the next plug-in's turn.
    for (const char* plugin : kPlugins) {
        expected.push_back(std::string("registrar ") + plugin + "Plugin");
        expected.push_back(std::string("plugin ") + plugin + "PluginRegisterWithRegistrar " + plugin + "Plugin");
    }
    // The callback must be set before the redraw is forced, or the frame would find nothing to
    // call.
    expected.insert(expected.end(), {"setNextFrameCallback", "forceRedraw", "frame", "~ViewController"});
    CHECK_EQ(engineCalls(record), expected);
}

TEST_CASE(program_window_is_placed_and_sized_for_the_monitor_dpi)
{
    struct Row {
        unsigned dpi;
        RECT expected;
    };
    // The window is 1280 by 720 at (10, 10) for 96 DPI and grows with the DPI, fractions cut off.
    // At 120 the factor is 1.25: 10 becomes 12, the size 1600 by 900, so the right edge is 12 +
    // 1600 = 1612 and the bottom 12 + 900 = 912.
    const Row rows[] = {
        {96, {10, 10, 1290, 730}},
        {120, {12, 12, 1612, 912}},
        {144, {15, 15, 1935, 1095}},
    };
    for (const Row& row : rows) {
        setDpi(row.dpi);
        Record record;
        Program program;
        HWND window = program.shownWindow();
        CHECK(window != nullptr);
        // Goes on to the next row instead of returning, so that the DPI is put back after the
        // loop.
        if (!window)
            continue;
        CHECK_EQ(rectOf(window), row.expected);
        CHECK(record.contains("monitorDpi " + std::to_string(row.dpi)));
        // Declared by the program's manifest: positions and sizes are physical pixels.
        CHECK_EQ(int(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(window))), int(DPI_AWARENESS_PER_MONITOR_AWARE));
        CHECK_EQ(program.close(window), std::optional<DWORD>(0));
    }
    setDpi(96);
}

TEST_CASE(program_hands_launch_arguments_to_engine_as_utf8)
{
    // Half of a surrogate pair has no UTF-8 form and cannot be written as an escape in a literal,
    // hence the array. The row expects it to arrive as an empty argument between a and b.
    const wchar_t unpaired[] = {L'a', L' ', wchar_t(0xD800), L' ', L'b', 0};
    struct Row {
        const wchar_t* commandTail;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {L"", {}},
        {L"word \"with space\"", {"word", "with space"}},
        {L"caf\u00e9 \"\u0645\u0631\u062d\u0628\u0627 \U0001F600\"",
         {"caf\xc3\xa9", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xf0\x9f\x98\x80"}},
        {unpaired, {"a", "", "b"}},
        {LR"(a\"b "c d\\" e)", {"a\"b", "c d\\", "e"}},
    };
    for (const Row& row : rows) {
        Record record;
        Program program({.arguments = row.commandTail});
        HWND window = program.shownWindow();
        CHECK(window != nullptr);
        if (!window)
            continue;
        CHECK_EQ(program.close(window), std::optional<DWORD>(0));
        std::vector<std::string> expected;
        // The engine double records arguments as hex, so word is looked for as 776f7264.
        for (const std::string& argument : row.expected)
            expected.push_back(testrecord::hex(argument));
        CHECK_EQ(argumentsOf(record), expected);
        // The count is recorded separately from the arguments: the row with the unpaired half must
        // give "arguments 3", its empty one included.
        CHECK(record.contains("arguments " + std::to_string(row.expected.size())));
    }
}

TEST_CASE(program_title_bar_follows_the_app_theme)
{
    struct Row {
        std::optional<std::wstring> value;
        std::vector<std::string> expected;
    };
    // A recorded line holds the attribute, its value and the size in bytes. The value is 1 when
    // AppsUseLightTheme is 0 and 0 for the other numbers. A value of the wrong type, or none, must
    // leave the attribute unset.
    const Row rows[] = {
        {L"/t REG_DWORD /d 0", {"DwmSetWindowAttribute 20 1 4"}},
        {L"/t REG_DWORD /d 1", {"DwmSetWindowAttribute 20 0 4"}},
        {L"/t REG_DWORD /d 2", {"DwmSetWindowAttribute 20 0 4"}},
        {L"/t REG_SZ /d 0", {}},
        {std::nullopt, {}},
    };
    for (const Row& row : rows) {
        setAppsUseLightTheme(row.value);
        Record record;
        Program program;
        HWND window = program.shownWindow();
        CHECK(window != nullptr);
        if (!window)
            continue;
        CHECK_EQ(record.linesStartingWith("DwmSetWindowAttribute"), row.expected);
        CHECK_EQ(program.close(window), std::optional<DWORD>(0));
    }

    // A change of the system colours applies the theme again.
    setAppsUseLightTheme(L"/t REG_DWORD /d 0");
    // One record covers both the start and the change, so the two settings are seen in order.
    Record record;
    Program program;
    HWND window = program.shownWindow();
    CHECK(window != nullptr);
    if (window) {
        setAppsUseLightTheme(L"/t REG_DWORD /d 1");
        DWORD_PTR result = 0;
        // Sent, not posted: the call returns once the window has dealt with the message, so the
        // record can be read at once. The limit of 10 seconds keeps a hung program from blocking
        // the test.
        SendMessageTimeoutW(window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0, SMTO_NORMAL, 10000, &result);
        CHECK_EQ(record.linesStartingWith("DwmSetWindowAttribute"),
                 (std::vector<std::string>{"DwmSetWindowAttribute 20 1 4", "DwmSetWindowAttribute 20 0 4"}));
        CHECK_EQ(program.close(window), std::optional<DWORD>(0));
    }
    // Removes the value so that later cases start without a theme setting.
    setAppsUseLightTheme(std::nullopt);
}

TEST_CASE(program_without_data_folder_exits_1)
{
    // The program and its libraries, without "data" beside them.
    const std::wstring folder = scratchFolder(L"quenridge-no-data-");
    CreateDirectoryW(folder.c_str(), nullptr);
    std::vector<std::wstring> copied;
    // The libraries must come along, or the program might not start at all and its exit code would
    // say nothing about the absent folder.
    for (const wchar_t* pattern : {L"\\*.exe", L"\\*.dll"}) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((harness::programFolder() + pattern).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            continue;
        do {
            const std::wstring target = folder + L"\\" + found.cFileName;
            // Overwrites a leftover file, and notes only what was really copied, since the list
            // decides what is deleted at the end.
            if (CopyFileW((harness::programFolder() + L"\\" + found.cFileName).c_str(), target.c_str(), FALSE))
                copied.push_back(target);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }

    Record record;
    {
        // The inner block ends the program before the clean-up, because Windows does not delete
        // the file of a running program.
        Program program({.folder = folder});
        CHECK_EQ(program.exitCode(), std::optional<DWORD>(1));
    }
    // The engine must give up at the folder check, before a plug-in is registered or a frame
    // drawn.
    CHECK(record.contains("error no project folder"));
    CHECK(record.linesStartingWith("registrar ").empty());
    CHECK(!record.contains("frame"));

    for (const std::wstring& file : copied)
        DeleteFileW(file.c_str());
    // Works only on an empty folder, hence after the files.
    RemoveDirectoryW(folder.c_str());
}

namespace {

// Runs the program under this process as its debugger until it exits, closing its window once shown.
std::optional<DWORD> runUnderDebugger(Program& program)
{
    const ULONGLONG end = GetTickCount64() + harness::room;
    bool closing = false;
    while (GetTickCount64() < end) {
        DEBUG_EVENT event{};
        // A process being debugged stands still at each event until it is continued, so events
        // come first. The window is looked for only when none arrived within 50 ms, and closing
        // keeps WM_CLOSE from being posted twice.
        if (!WaitForDebugEvent(&event, 50)) {
            if (!closing)
                if (HWND window = Program::findShownWindow(program.id())) {
                    PostMessageW(window, WM_CLOSE, 0, 0);
                    closing = true;
                }
            continue;
        }
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            // The debugger is given its own handle to the file and has to close it; the same goes
            // for each library loaded.
            if (event.u.CreateProcessInfo.hFile)
                CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile)
                CloseHandle(event.u.LoadDll.hFile);
            break;
        case EXCEPTION_DEBUG_EVENT:
            // A debugged process stops at a breakpoint while it starts, which is passed over.
            // Other exceptions go back to the program's own handlers, as they would without a
            // debugger.
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                status = DBG_EXCEPTION_NOT_HANDLED;
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            // The process can finish only after its exit event has been continued too.
            ContinueDebugEvent(event.dwProcessId, event.dwThreadId, DBG_CONTINUE);
            return event.u.ExitProcess.dwExitCode;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
    return std::nullopt;
}

DWORD consoleProcessCount()
{
    DWORD processes[16];
    // The result is the full count even when there are more processes than the array holds.
    return GetConsoleProcessList(processes, 16);
}

} // namespace

TEST_CASE(program_console_follows_how_it_was_started)
{
    // No parent console and no debugger: no console.
    FreeConsole();
    {
        Record record;
        Program program;
        HWND window = program.shownWindow();
        CHECK(window != nullptr);
        CHECK_EQ(program.close(window), std::optional<DWORD>(0));
        CHECK(record.contains("console no"));
        // The engine's streams are set up again only for a console that the program opened itself,
        // so no such line may appear here.
        CHECK(record.linesStartingWith("resyncOutputStreams").empty());
    }

    // Started from a console: it joins that console and opens none of its own.
    CHECK(AllocConsole());
    {
        Record record;
        Program program;
        HWND window = program.shownWindow();
        CHECK(window != nullptr);
        // The test program and the started one share the console. This must be counted before the
        // window is closed, while both are attached.
        CHECK(consoleProcessCount() >= 2);
        CHECK_EQ(program.close(window), std::optional<DWORD>(0));
        CHECK(record.contains("console yes"));
        CHECK(record.linesStartingWith("resyncOutputStreams").empty());
    }
    // Leaves the console again, so that the next part has no parent console to join.
    FreeConsole();

    // Under a debugger without a parent console: a console of its own that standard output and error use.
    // The program gets a file as standard output and error for the console to replace (Wine's C runtime
    // reopens only a stream that was open).
    {
        const std::wstring path = scratchFolder(L"quenridge-output-");
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        HANDLE output = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        CHECK(output != INVALID_HANDLE_VALUE);
        Record record;
        // Debug events go to the thread that created the process, so runUnderDebugger has to be
        // called from this same thread.
        Program program({.output = output}, DEBUG_ONLY_THIS_PROCESS);
        // The program holds its own inherited handle by now.
        CloseHandle(output);
        CHECK_EQ(runUnderDebugger(program), std::optional<DWORD>(0));
        DeleteFileW(path.c_str());
        CHECK(record.contains("console yes"));
        CHECK_EQ(record.linesStartingWith("resyncOutputStreams"),
                 (std::vector<std::string>{"resyncOutputStreams stdout=console stderr=console"}));
    }
}

TEST_CASE(program_file_carries_icon_manifest_and_version)
{
    const std::wstring path = harness::programFolder() + L"\\quenridge.exe";
    // Loaded as data, so none of the program's code runs and only its resources can be read.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    CHECK(module != nullptr);
    if (!module)
        return;

    auto icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(101), IMAGE_ICON, 48, 48, 0));
    CHECK(icon != nullptr);
    if (icon) {
        ICONINFO info{};
        BITMAP bitmap{};
        CHECK(GetIconInfo(icon, &info));
        GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
        CHECK_EQ(bitmap.bmWidth, LONG(48));
        CHECK_EQ(bitmap.bmHeight, LONG(48));
        // GetIconInfo makes copies of both bitmaps, which the caller has to delete besides the
        // icon.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }

    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    CHECK(resource != nullptr);
    if (resource) {
        // A resource has no terminating zero, so its size must be given. The copy also stays valid
        // after the module is freed.
        const std::string manifest(static_cast<const char*>(LockResource(LoadResource(module, resource))),
                                   SizeofResource(module, resource));
        for (const char* part :
             {">PerMonitorV2<", "level=\"asInvoker\"", "uiAccess=\"false\"", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
              "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"})
            CHECK(manifest.find(part) != std::string::npos);
    }
    FreeLibrary(module);

    DWORD ignored = 0;
    // A size of 0 means there is no version information; the vector is then empty and every field
    // below is reported as missing.
    std::vector<char> version(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    CHECK(!version.empty() && GetFileVersionInfoW(path.c_str(), 0, DWORD(version.size()), version.data()));
    const std::pair<const wchar_t*, const char*> fields[] = {
        {L"FileDescription", "quenridge"},      {L"InternalName", "quenridge"}, {L"ProductName", "quenridge"},
        {L"OriginalFilename", "quenridge.exe"}, {L"FileVersion", "11.0.0+11"},  {L"ProductVersion", "11.0.0+11"},
    };
    for (const auto& [field, expected] : fields) {
        wchar_t* value = nullptr;
        UINT length = 0;
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + field;
        const bool found = !version.empty() && VerQueryValueW(version.data(), query.c_str(), reinterpret_cast<void**>(&value), &length);
        // The length counts the terminating zero, which is taken off: quenridge comes with 10 and
        // is compared as 9 characters.
        CHECK_EQ(found ? harness::utf8(std::wstring(value, length ? length - 1 : 0)) : std::string("(missing)"), std::string(expected));
    }
}
