#pragma once
// A small test harness for the Windows tests (Qt Test is not built for this target): named cases,
// checks that report the file and line, and helpers for the call record and the Wine registry.

#include "wide_text.h"

#include <windows.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// Printing of the values the checks compare.
std::ostream& operator<<(std::ostream& out, const std::vector<std::string>& list);
std::ostream& operator<<(std::ostream& out, const RECT& rect);
bool operator==(const RECT& a, const RECT& b);
template <typename T>
std::ostream& operator<<(std::ostream& out, const std::optional<T>& value)
{
    return value ? out << *value : out << "(none)";
}

namespace harness {

struct Case {
    const char* name;
    void (*run)();
};
std::vector<Case>& cases();
bool addCase(const char* name, void (*run)());
void fail(const std::string& what, const char* file, int line);

template <typename A, typename B>
void checkEqual(const A& actual, const B& expected, const char* actualText, const char* expectedText, const char* file, int line)
{
    if (actual == expected)
        return;
    std::ostringstream out;
    out << actualText << " == " << expectedText << "\n      actual:   " << actual << "\n      expected: " << expected;
    fail(out.str(), file, line);
}

// The lines that the doubles appended since the last clear().
class Record {
public:
    Record();
    ~Record();
    void clear();
    std::vector<std::string> lines() const;
    // The lines that start with prefix, in order.
    std::vector<std::string> linesStartingWith(const std::string& prefix) const;
    bool contains(const std::string& line) const;
    // Position of the first line equal to line, -1 when absent.
    int indexOf(const std::string& line) const;

private:
    std::wstring path_;
};

// Runs the system's reg.exe with the arguments (as `wine reg …` does) and answers its exit code.
DWORD reg(const std::wstring& arguments);

// The folder of the running test program, where quenridge.exe and the doubles lie.
std::wstring programFolder();

// What a wait that must not run out gives a program under Wine (to start, show its window, exit):
// enough for a loaded machine. Such a wait ends as soon as what it waits for comes.
inline constexpr DWORD room = 120000;

// Runs the thread's message loop until ready() holds or the time is up.
bool pumpUntil(const std::function<bool()>& ready, DWORD milliseconds = room);

using widetext::utf8;

} // namespace harness

#define HW_JOIN2(a, b) a##b
#define HW_JOIN(a, b) HW_JOIN2(a, b)
#define TEST_CASE(name)                                                                                                                    \
    static void name();                                                                                                                    \
    static const bool HW_JOIN(name, _added) = harness::addCase(#name, name);                                                               \
    static void name()
#define CHECK(condition) ((condition) ? void() : harness::fail("CHECK(" #condition ")", __FILE__, __LINE__))
#define CHECK_EQ(actual, expected) harness::checkEqual((actual), (expected), #actual, #expected, __FILE__, __LINE__)
