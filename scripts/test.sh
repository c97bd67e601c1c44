#!/usr/bin/env bash
# Set-up, build and every test (the command CI runs): the format of every source
# (scripts/check-format.sh), the co_await check once configured, the suite, the quick suites that follow
# the machine's locale again in another (scripts/test-locales.sh), then the screen suites again under
# AddressSanitizer and UBSan (scripts/test-asan.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh
bash scripts/check-format.sh
build=${QUENRIDGE_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja
# The co_await check parses the sources with the include paths the configured build lists.
python3 scripts/check-co-await.py . "$build"
cmake --build "$build"
# A crashing test leaves a core file; a failing run prints a backtrace of each.
ulimit -c unlimited
stamp=$(mktemp)
# Screen tests wait on a real event loop and a real server: on a starved machine one may miss its wait.
# Such a test runs once more; a test that fails twice fails the run, and every failure is printed.
if ! (cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --repeat until-pass:2 -j"$(nproc)"); then
  bash scripts/core-backtraces.sh "$build" "$stamp"
  rm -f "$stamp"
  exit 1
fi
rm -f "$stamp"
# The quick suites that follow the machine's locale and zone (the co_await check among them), again on a
# Turkish machine in Chatham's zone; scripts/test-locales.sh runs more of them in more locales.
QUENRIDGE_DEPS_READY=1 QUENRIDGE_BUILT=1 QUENRIDGE_BUILD_DIR="$build" \
  bash scripts/test-locales.sh --quick --only tr_TR.UTF-8/Pacific/Chatham
QUENRIDGE_DEPS_READY=1 bash scripts/test-asan.sh
