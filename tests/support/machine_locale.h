#pragma once
// The machine's locale of a suite that checks what the client shows on a machine set to a language
// other than the interface's. Qt reads it from the environment once, as the application starts: call
// this from the suite's initMain().

#include <QByteArray>
#include <QtGlobal>

namespace testsupport {

// Names `locale` (as "tr_TR.UTF-8") as the machine's, unless the run already names one other than
// English (scripts/test-locales.sh runs the suites in several).
inline void useMachineLocale(const char* locale)
{
    QByteArray named = qgetenv("LC_ALL");
    for (const char* variable : {"LC_TIME", "LANG"})
        if (named.isEmpty())
            named = qgetenv(variable);
    if (named.isEmpty() || named == "C" || named.startsWith("C.") || named == "POSIX" || named.startsWith("en"))
        qputenv("LC_ALL", locale);
}

} // namespace testsupport
