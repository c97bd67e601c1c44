#!/usr/bin/env bash
# The suites run on a busy machine: as many busy processes as the machine has cores (or
# QUENRIDGE_BUSY of them) run beside ctest, from its start to its end, and no suite is run a second
# time. A verdict that rests on the machine's speed (a fixed settle, a short wait, a time-out that a
# slow answer reaches) fails here while it passes on a quiet machine.
#   scripts/test-busy.sh [-B <build folder>] [ctest arguments...]
#   scripts/test-busy.sh -R 'tst_employee_details|tst_form_walks_'   # a chosen subset
#   scripts/test-busy.sh -B build-asan -R tst_team_form              # the sanitized build (scripts/test-asan.sh)
# The build folder (build by default) is built already; the busy processes end with the script,
# however it ends.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
if [ "${1:-}" = "-B" ]; then
  build=$2
  shift 2
fi
[ -f "$build/CTestTestfile.cmake" ] || { echo "no tests in $build: build it first" >&2; exit 2; }
cores=$(nproc)
busy=${QUENRIDGE_BUSY:-$cores}
jobs=${QUENRIDGE_JOBS:-$cores}

pids=()
stop_busy() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  pids=()
}
trap stop_busy EXIT
trap 'exit 130' INT TERM
for _ in $(seq "$busy"); do
  sh -c 'while :; do :; done' &
  pids+=($!)
done
echo "busy: $busy processes beside ctest -j$jobs on $cores cores"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
started=$(date +%s)
status=0
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" "$@") || status=$?
echo "busy run: $(($(date +%s) - started)) s, ctest exit $status"
exit "$status"
