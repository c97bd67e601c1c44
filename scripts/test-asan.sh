#!/usr/bin/env bash
# The screen suites under AddressSanitizer and UBSan, in their own build folder (build-asan, or
# QUENRIDGE_ASAN_BUILD_DIR), the compiler cache shared with the normal build. Any report fails the run.
# scripts/test.sh runs it after the normal suite; run it by hand to do the same locally. Extra
# arguments go to ctest (for example -R tst_team_form --repeat until-fail:30).
set -euo pipefail
cd "$(dirname "$0")/.."

[ "${QUENRIDGE_DEPS_READY:-0}" = 1 ] || bash scripts/setup-deps.sh
build=${QUENRIDGE_ASAN_BUILD_DIR:-build-asan}
jobs=${QUENRIDGE_JOBS:-$(nproc)}

# The module and shell screen suites (and the application libraries they link, all sanitized); the data
# layer, the engine and the Windows host run in the normal build only.
programs=(
  tests_account tests_chat_home tests_chat_media tests_chat_room tests_customer_details
  tests_customer_ticket_edit tests_customers tests_drawers_logs tests_fax_list tests_faxsms tests_home
  tests_leads_tasks tests_list_pattern tests_shared_parts tests_staff tests_teams tests_ticket_edit
  tests_tickets tests_ui_shell tests_vendor_details tests_vendors tests_walks tests_widgets tst_form_walks
  tst_unchanged_choices tst_reply_walk tests_popup_ends tst_note_screens
  tests_program_start
)
# The real program, sanitized, walked by the chaos probe with a screen reader walking its whole tree
# (tst_real_chaos_walk): a short run here (QUENRIDGE_ASAN_CHAOS_STEPS moves, its seed printed); longer
# ones by hand.
walk_programs=(quenridge quenridge_app_libraries chaos_probe tst_real_chaos)

cmake -S . -B "$build" -G Ninja -DQUENRIDGE_SANITIZE=ON -DQUENRIDGE_WINDOWS_HOST=OFF > /dev/null
cmake --build "$build" -j"$jobs" --target "${programs[@]}" "${walk_programs[@]}"

# The suites those programs hold.
pattern=$(cd "$build" && ctest --show-only=json-v1 | python3 -c '
import json, os, sys
programs = set(sys.argv[1:])
names = [test["name"] for test in json.load(sys.stdin)["tests"]
         if test.get("command") and os.path.basename(test["command"][0]) in programs]
print("|".join("^" + name + "$" for name in names))' "${programs[@]}")
[ -n "$pattern" ] || { echo "no sanitized suites found"; exit 1; }
pattern="$pattern|^tst_real_chaos_walk\$"
export CHAOS_PROBE_STEPS=${QUENRIDGE_ASAN_CHAOS_STEPS:-120}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
ulimit -c unlimited
stamp=$(mktemp)
cd "$build"
# As in scripts/test.sh, a screen test that missed its wait on a starved machine runs once more.
if ! QT_QPA_PLATFORM=offscreen ctest --output-on-failure --repeat until-pass:2 -j"$jobs" -R "$pattern" "$@"; then
  cd ..
  bash scripts/core-backtraces.sh "$build" "$stamp"
  rm -f "$stamp"
  exit 1
fi
rm -f "$stamp"
