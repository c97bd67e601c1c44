#pragma once
// The suites of one area share a test program. A suite ends with QUENRIDGE_TEST_MAIN(Class) (or the
// GUILESS form) where a lone program would have QTEST_MAIN, and the program runs the suite named by
// its first argument (`tests_tickets tst_ticket_details -v2`); CTest registers one test per suite.

#include <QtTest/QTest>

namespace testsupport {

// A wait that must not run out before what it waits for comes (an answer, a screen being ready) has
// this much room, enough for a loaded machine under the sanitizers; it ends as soon as its condition
// holds. A time-out that a test needs to fire is set short for that test alone (scoped.h).
inline constexpr int room = 20'000; // milliseconds

using SuiteMain = int (*)(int argc, char** argv);

// Registers the suite of the source file `file`, named by the file's base name.
bool addSuite(const char* file, SuiteMain run);

} // namespace testsupport

#define QUENRIDGE_SUITE(TestObject, ...)                                                                                                   \
    [[maybe_unused]] static const bool quenridge_suite_##TestObject = ::testsupport::addSuite(__FILE__, [](int argc, char** argv) -> int { \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                                                 \
        __VA_ARGS__                                                                                                                        \
        TestObject tc;                                                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                                         \
        return QTest::qExec(&tc, argc, argv);                                                                                              \
    });

// As QTEST_MAIN: the application object the program's libraries call for.
#define QUENRIDGE_TEST_MAIN(TestObject) QUENRIDGE_SUITE(TestObject, QTEST_MAIN_SETUP())
// As QTEST_GUILESS_MAIN: a core application.
#define QUENRIDGE_TEST_GUILESS_MAIN(TestObject) QUENRIDGE_SUITE(TestObject, QTEST_QAPP_SETUP(QCoreApplication))

// The waits without a time-out of their own have that room, not Qt's five seconds.
#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, ::testsupport::room)
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, ::testsupport::room)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, ::testsupport::room)
