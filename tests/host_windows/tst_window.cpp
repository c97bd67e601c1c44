// The window classes in this process, with the recording engine double behind ViewHostWindow.

#include "harness.h"
#include "host_entry.h"
#include "host_startup.h"
#include "test_record.h"
#include "view_host_window.h"

#include <memory>

using harness::Record;
using harness::utf8;

namespace {

// Opens real windows of Win32Window and ViewHostWindow, puts them through resizing, activation,
// closing and reopening, and compares what the system reports with what is expected. Small helpers
// read class names, rectangles and a pending quit back from Win32. The ViewHostWindow tests also
// read a Record, whose text lines show what the engine double did and in which order. Messages are
// sent, not posted, so their effect can be checked on the next line; only the wait for the first
// frame pumps the queue. The last test stands apart and covers text conversion.
const std::wstring kTitle = L"TOLVANE";

std::wstring classOf(HWND window)
{
    wchar_t name[256];
    const int length = GetClassNameW(window, name, 256);
    // GetClassNameW returns 0 on failure, which becomes an empty name here.
    return {name, std::size_t(length > 0 ? length : 0)};
}

bool classRegistered(const std::wstring& name)
{
    WNDCLASSEXW description{};
    // GetClassInfoExW needs the structure size filled in before the call.
    description.cbSize = sizeof description;
    return GetClassInfoExW(GetModuleHandleW(nullptr), name.c_str(), &description) != 0;
}

RECT clientOf(HWND window)
{
    RECT frame{};
    GetClientRect(window, &frame);
    return frame;
}

// A child's rectangle in its parent's client coordinates.
RECT placeOf(HWND child)
{
    RECT frame{};
    GetWindowRect(child, &frame);
    // A RECT is passed as two points, its top left and bottom right corners; the null source
    // window means screen coordinates.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&frame), 2);
    return frame;
}

RECT screenRectOf(HWND window)
{
    RECT frame{};
    GetWindowRect(window, &frame);
    return frame;
}

// Takes a posted quit message off the queue; -1 when there is none.
int takeQuitCode()
{
    MSG message;
    // Removing the message matters as well as reading it: a quit left in the queue would be found
    // by a later check on this thread.
    if (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        return int(message.wParam);
    return -1;
}

// Reduces the record to creations and destructions of the controller, in order. "ViewController
// 640 480 data" is cut at its first space to "ViewController"; "~ViewController" has no space and
// stays whole.
std::vector<std::string> controllerLifecycle(const Record& record)
{
    std::vector<std::string> events;
    for (const std::string& line : record.lines())
        if (line.rfind("ViewController ", 0) == 0 || line == "~ViewController")
            events.push_back(line.substr(0, line.find(' ')));
    return events;
}

// Names one message, as a decimal number in the environment, for the engine double to consume
// while this object lives. WM_SIZE is written as "5". The destructor deletes the variable so that
// later messages and tests are unaffected.
struct ConsumedMessage {
    explicit ConsumedMessage(UINT message) { SetEnvironmentVariableW(L"QUENRIDGE_TEST_CONSUME", std::to_wstring(message).c_str()); }
    ~ConsumedMessage() { SetEnvironmentVariableW(L"QUENRIDGE_TEST_CONSUME", nullptr); }
};

} // namespace

TEST_CASE(window_class_is_shared_until_the_last_window_goes)
{
    auto first = std::make_unique<Win32Window>();
    auto second = std::make_unique<Win32Window>();
    CHECK(first->OpenWindow(kTitle, {10, 10}, {320, 200}));
    CHECK(second->OpenWindow(kTitle, {40, 40}, {320, 200}));
    const std::wstring name = classOf(first->TopWindow());
    CHECK(!name.empty());
    CHECK_EQ(utf8(classOf(second->TopWindow())), utf8(name));
    CHECK(!IsWindowVisible(first->TopWindow())); // opened hidden
    // The program's icon (this test program carries the same resources).
    const auto icon = HICON(GetClassLongPtrW(first->TopWindow(), GCLP_HICON));
    CHECK(icon != nullptr);
    CHECK(icon == LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101)));

    first.reset();
    // The second window still uses the class, so it must survive the first one's destruction.
    CHECK(classRegistered(name));
    second.reset();
    CHECK(!classRegistered(name));

    // Opening after the class was unregistered has to register it afresh.
    Win32Window again;
    CHECK(again.OpenWindow(kTitle, {10, 10}, {320, 200}));
    CHECK(classRegistered(name));
}

TEST_CASE(embedded_child_fills_client_area_and_takes_focus)
{
    Win32Window window;
    CHECK(window.OpenWindow(kTitle, {10, 10}, {400, 300}));
    HWND top = window.TopWindow();
    window.MakeVisible();
    // The child starts under HWND_MESSAGE, not under the top window, so the parent check below
    // proves that embedding moved it.
    HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                                 nullptr);
    CHECK(child != nullptr);

    // Before a child is embedded, size and activation messages touch nothing.
    SetFocus(top);
    CHECK_EQ(SendMessageW(top, WM_SIZE, SIZE_RESTORED, MAKELPARAM(400, 300)), LRESULT(0));
    CHECK_EQ(SendMessageW(top, WM_ACTIVATE, WA_ACTIVE, 0), LRESULT(0));
    CHECK_EQ(placeOf(child), (RECT{0, 0, 10, 10}));
    CHECK(GetFocus() == top);

    window.EmbedChildWindow(child);
    CHECK(GetParent(child) == top);
    CHECK_EQ(placeOf(child), clientOf(top));
    CHECK(GetFocus() == child);

    // SetWindowPos delivers WM_SIZE before it returns, so the child's new place can be checked at
    // once.
    SetWindowPos(top, nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CHECK_EQ(placeOf(child), clientOf(top));

    // Focus is first taken away from the child; otherwise the check after the activation would
    // pass without any work.
    SetFocus(top);
    SendMessageW(top, WM_ACTIVATE, WA_ACTIVE, 0);
    CHECK(GetFocus() == child);

    // The suggested frame is 800 by 600 at (100, 120). The window must take exactly this
    // rectangle, and the child must follow the new client area.
    RECT suggested{100, 120, 900, 720};
    CHECK_EQ(SendMessageW(top, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested)), LRESULT(0));
    CHECK_EQ(screenRectOf(top), suggested);
    CHECK_EQ(placeOf(child), clientOf(top));
}

TEST_CASE(view_host_registers_plugins_and_shows_on_first_frame)
{
    Record record;
    engine::Project project("data");
    ViewHostWindow window(project);
    CHECK(window.OpenWindow(kTitle, {10, 10}, {640, 480}));
    HWND top = window.TopWindow();
    CHECK(!IsWindowVisible(top));

    HWND view = GetWindow(top, GW_CHILD);
    CHECK(view != nullptr);
    const RECT client = clientOf(top);
    CHECK_EQ(placeOf(view), client);
    CHECK(GetFocus() == view);
    // The controller gets the size of the client area, which the title bar and borders make
    // smaller than the 640 by 480 asked for.
    CHECK(record.contains("ViewController " + std::to_string(client.right) + " " + std::to_string(client.bottom) + " data"));

    // The window opened hidden and appears only once the message loop has run.
    CHECK(harness::pumpUntil([&] { return IsWindowVisible(top) != 0; }));
    CHECK(record.indexOf("forceRedraw") < record.indexOf("frame"));
    CHECK(!IsIconic(top));

    SendMessageW(top, WM_FONTCHANGE, 0, 0);
    CHECK(record.contains("reloadSystemFonts"));
}

TEST_CASE(messages_the_engine_handles_never_reach_the_window)
{
    // Declared before the window, so it is destroyed after it.
    Record record;
    ViewHostWindow window(engine::Project("data"));
    CHECK(window.OpenWindow(kTitle, {10, 10}, {640, 480}));
    // With this on, a WM_DESTROY that reached the window would post a quit, which gives the
    // missing quit below its meaning.
    window.SetExitOnClose(true);
    HWND top = window.TopWindow();
    HWND view = GetWindow(top, GW_CHILD);
    const RECT before = placeOf(view);
    {
        ConsumedMessage consumed(WM_SIZE);
        SetWindowPos(top, nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        CHECK(record.contains("consumed 5"));
        // The frame grew, but the view keeps its old rectangle because WM_SIZE stopped at the
        // engine.
        CHECK_EQ(placeOf(view), before);
    }
    {
        ConsumedMessage consumed(WM_DESTROY);
        DestroyWindow(top);
        CHECK(record.contains("consumed 2"));
        CHECK(window.TopWindow() == top); // the window never saw its destruction
        CHECK(!record.contains("~ViewController"));
        CHECK_EQ(takeQuitCode(), -1);
    }
}

TEST_CASE(closing_ends_the_view_and_quits_only_when_asked)
{
    for (const bool exitOnClose : {false, true}) {
        Record record;
        ViewHostWindow window(engine::Project("data"));
        CHECK(window.OpenWindow(kTitle, {10, 10}, {640, 480}));
        window.SetExitOnClose(exitOnClose);
        HWND top = window.TopWindow();

        SendMessageW(top, WM_CLOSE, 0, 0);
        CHECK(!IsWindow(top));
        CHECK(window.TopWindow() == nullptr);
        CHECK(record.contains("~ViewController"));
        // Taking the quit code also empties the queue for the next pass. Code 0 means a quit was
        // posted, -1 that none was.
        CHECK_EQ(takeQuitCode(), exitOnClose ? 0 : -1);
    }
}

TEST_CASE(opening_again_replaces_window_and_view)
{
    Record record;
    ViewHostWindow window(engine::Project("data"));
    CHECK(window.OpenWindow(kTitle, {10, 10}, {640, 480}));
    HWND first = window.TopWindow();
    CHECK(window.OpenWindow(kTitle, {10, 10}, {640, 480}));
    CHECK(!IsWindow(first));
    CHECK(IsWindow(window.TopWindow()));
    // The old view must be gone before the new one is created; the reverse order would put both
    // creations first.
    CHECK_EQ(controllerLifecycle(record), (std::vector<std::string>{"ViewController", "~ViewController", "ViewController"}));
}

TEST_CASE(engine_that_cannot_start_leaves_hidden_window)
{
    Record record;
    // Kept outside the inner scope so that the handle can still be tested after the window object
    // is gone.
    HWND top = nullptr;
    {
        ViewHostWindow window(engine::Project("no-such-folder"));
        CHECK(!window.OpenWindow(kTitle, {10, 10}, {640, 480}));
        top = window.TopWindow();
        CHECK(IsWindow(top));
        CHECK(!IsWindowVisible(top));
        CHECK(record.linesStartingWith("registrar ").empty());
        SendMessageW(top, WM_FONTCHANGE, 0, 0); // no engine to reload fonts, and no crash
        CHECK(!record.contains("reloadSystemFonts"));
    }
    CHECK(!IsWindow(top));
}

TEST_CASE(wide_text_becomes_utf8)
{
    // Surrogates without a partner, built from numbers because a universal character name cannot
    // denote one. A single bad unit empties the whole result: the valid "a" and "b" around it are
    // dropped too.
    const wchar_t unpaired[] = {L'a', wchar_t(0xD800), L'b', 0};
    const wchar_t lowAlone[] = {wchar_t(0xDC00), 0};
    struct Row {
        const wchar_t* text;
        std::string expected;
    };
    // U+1F600 is held as the surrogate pair D83D DE00 and must come out as one sequence of four
    // bytes, not as two of three.
    const Row rows[] = {
        {nullptr, ""},
        {L"", ""},
        {L"plain word", "plain word"},
        {L"caf\u00e9 \u0645\u0631\u062d\u0628\u0627", "caf\xc3\xa9 \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"},
        {L"\U0001F600", "\xf0\x9f\x98\x80"},
        {unpaired, ""},
        {lowAlone, ""},
    };
    for (const Row& row : rows) {
        const std::string converted = WideToUtf8(row.text);
        // A null pointer counts as empty text here, and only this conversion is given one.
        CHECK_EQ(testrecord::hex(converted), testrecord::hex(row.expected));
        // The portable conversion that every host shares agrees.
        if (row.text)
            CHECK_EQ(testrecord::hex(host::utf16ToUtf8(reinterpret_cast<const char16_t*>(row.text))), testrecord::hex(row.expected));
    }
}
