// The main function of the test programs that hold several suites (see test_main.h).

#include "test_main.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace testsupport {
namespace {

std::map<std::string, SuiteMain>& suites()
{
    static std::map<std::string, SuiteMain> registered;
    return registered;
}

std::string baseName(const char* file)
{
    std::string name(file);
    if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

bool addSuite(const char* file, SuiteMain run)
{
    suites().emplace(baseName(file), run);
    return true;
}

} // namespace testsupport

int main(int argc, char** argv)
{
    const auto& suites = testsupport::suites();
    if (argc > 1) {
        if (const auto found = suites.find(argv[1]); found != suites.end()) {
            // The suite sees the program's name and the arguments after its own name.
            argv[1] = argv[0];
            return found->second(argc - 1, argv + 1);
        }
    }
    // A program of one suite runs it with all its arguments.
    if (suites.size() == 1)
        return suites.begin()->second(argc, argv);
    std::fprintf(stderr, "usage: %s <suite> [Qt Test options]\nsuites:\n", argv[0]);
    for (const auto& [name, run] : suites)
        std::fprintf(stderr, "  %s\n", name.c_str());
    return 2;
}
