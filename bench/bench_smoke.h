#pragma once
// QUENRIDGE_BENCH_SMOKE=1: a benchmark runs on small sizes and few rounds, still to its end and still
// printing its figure: lines (CI runs every benchmark once so, and a benchmark that aborts fails it).
// Qt Core alone, for the benchmarks that link nothing else.

#include <QtGlobal>

namespace bench {

inline bool smoke()
{
    return qEnvironmentVariableIntValue("QUENRIDGE_BENCH_SMOKE") == 1;
}

// `full` in a measuring run, `small` in a smoke run.
template <typename T>
T sized(T full, T small)
{
    return smoke() ? small : full;
}

} // namespace bench
