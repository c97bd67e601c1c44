#pragma once
// QUENRIDGE_BENCH_SMOKE=1: a benchmark runs on small sizes and few rounds, still to its end and still
// printing its figure: lines (CI runs every benchmark once so, and a benchmark that aborts fails it).
// Qt Core alone, for the benchmarks that link nothing else.

#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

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

// The figure: lines a benchmark ends with, for measures that have no reference of their own: each
// measure's rounds are collected under its name, and print() gives their median, in the order the
// measures were first taken.
class Figures {
public:
    void add(const std::string& name, double value, const char* unit = "ms")
    {
        auto it = std::find_if(rounds_.begin(), rounds_.end(), [&](const Measure& m) { return m.name == name; });
        if (it == rounds_.end())
            it = rounds_.insert(rounds_.end(), Measure{name, unit, {}});
        it->values.push_back(value);
    }

    void print() const
    {
        for (Measure m : rounds_) {
            std::sort(m.values.begin(), m.values.end());
            std::printf("figure: %s %.1f %s ref - ratio - goal -\n", m.name.c_str(), m.values[m.values.size() / 2], m.unit);
        }
    }

private:
    struct Measure {
        std::string name;
        const char* unit;
        std::vector<double> values;
    };
    std::vector<Measure> rounds_;
};

} // namespace bench
