/*
 * Runs the test cases that static initialisers have registered before main and sums them up in the
 * exit code: 0 when all passed, 1 when a check failed, 2 when no case ran. A failed check prints
 * its report and raises a shared counter but does not stop its case, so main tells a failed case
 * by the counter having grown. Record passes the name of a temporary file on through an
 * environment variable, which child processes inherit when they start. A Record must therefore
 * exist before the program whose calls it is to show.
 */
#include "harness.h"

#include <fstream>
#include <iostream>

namespace harness {
namespace {
int failures = 0;
const char* currentCase = "";
} // namespace

std::vector<Case>& cases()
{
    // A local static exists from its first use on, so static initialisers in other source files
    // can add cases whatever order they run in.
    static std::vector<Case> all;
    return all;
}

bool addCase(const char* name, void (*run)())
{
    cases().push_back({name, run});
    // Gives TEST_CASE a value to initialise a static with, which makes the registration run before
    // main.
    return true;
}

void fail(const std::string& what, const char* file, int line)
{
    ++failures;
    std::printf("FAIL %s: %s\n   at %s:%d\n", currentCase, what.c_str(), file, line);
    std::fflush(stdout);
}

Record::Record()
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // The process id keeps test programs that run side by side apart. Two Records alive at once in
    // one process would share the file.
    path_ = std::wstring(folder) + L"quenridge-record-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    clear();
    SetEnvironmentVariableW(L"QUENRIDGE_TEST_RECORD", path_.c_str());
}

Record::~Record()
{
    SetEnvironmentVariableW(L"QUENRIDGE_TEST_RECORD", nullptr);
    DeleteFileW(path_.c_str());
}

void Record::clear()
{
    // CREATE_ALWAYS empties a file that exists; the share flags let a double hold it open
    // meanwhile.
    HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

std::vector<std::string> Record::lines() const
{
    std::vector<std::string> all;
    HANDLE file = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return all;
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    CloseHandle(file);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        all.push_back(line);
    return all;
}

std::vector<std::string> Record::linesStartingWith(const std::string& prefix) const
{
    std::vector<std::string> matching;
    for (const std::string& line : lines())
        if (line.rfind(prefix, 0) == 0)
            matching.push_back(line);
    return matching;
}

bool Record::contains(const std::string& line) const
{
    return indexOf(line) >= 0;
}

int Record::indexOf(const std::string& line) const
{
    const std::vector<std::string> all = lines();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == line)
            return int(i);
    return -1;
}

DWORD reg(const std::wstring& arguments)
{
    std::wstring commandLine = L"reg.exe " + arguments;
    // Its report goes nowhere.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0,
                                 nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nothing;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer. Handles
    // must be inherited for NUL to reach reg.exe.
    const bool started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) != 0;
    CloseHandle(nothing);
    if (!started)
        return DWORD(-1);
    // If this runs out, GetExitCodeProcess gives 259 (still active), which a caller comparing with
    // 0 sees as a failure.
    WaitForSingleObject(process.hProcess, room);
    DWORD code = DWORD(-1);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

std::wstring programFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    folder.resize(folder.find_last_of(L"\\/"));
    return folder;
}

bool pumpUntil(const std::function<bool()>& ready, DWORD milliseconds)
{
    const ULONGLONG end = GetTickCount64() + milliseconds;
    // The condition is tested before the time, so one that already holds gives true even with 0
    // milliseconds.
    while (!ready()) {
        if (GetTickCount64() >= end)
            return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) { // keep it for the test to see
                PostQuitMessage(int(message.wParam));
                // Going on here would take the reposted WM_QUIT out again, without end.
                return ready();
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Waits at most 10 ms, so that a condition which changes without a message is noticed too.
        if (!ready())
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

} // namespace harness

std::ostream& operator<<(std::ostream& out, const std::vector<std::string>& list)
{
    out << "[";
    for (std::size_t i = 0; i < list.size(); ++i)
        out << (i ? ", " : "") << '"' << list[i] << '"';
    return out << "]";
}

std::ostream& operator<<(std::ostream& out, const RECT& rect)
{
    return out << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ")";
}

bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Runs the case named by the first argument, or every case.
int main(int argc, char** argv)
{
    using namespace harness;
    int ran = 0;
    for (const Case& c : cases()) {
        if (argc > 1 && std::string(argv[1]) != c.name)
            continue;
        currentCase = c.name;
        const int before = failures;
        c.run();
        std::printf("%s %s\n", failures == before ? "PASS" : "FAIL", c.name);
        std::fflush(stdout);
        ++ran;
    }
    // A mistyped case name must not look like a pass.
    if (ran == 0) {
        std::printf("no test case named %s\n", argc > 1 ? argv[1] : "");
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
