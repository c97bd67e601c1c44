#!/usr/bin/env bash
# The suites that write or read dates, times and numbers (or, with --all, every suite) on machines of
# other languages in zones far from UTC: Turkish in Chatham (UTC+12:45), German in St John's (UTC-3:30),
# Arabic (Saudi Arabia) in Kathmandu (UTC+5:45), C in Kiritimati (UTC+14) and Azeri in Pago Pago
# (UTC-11, the local date a day behind UTC's). Builds first, as scripts/test.sh does; arguments after
# the options go to ctest.
#   bash scripts/test-locales.sh [--all | --quick] [--only LOCALE/ZONE] [ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

# What follows the machine's locale or zone: the co_await check (libclang), the chat's and the lists'
# dates and times, the fax and notification times, the calendars and time screens, the logs' file
# names and the walk over every screen.
sensitive='^co_await_check_fixtures$|^tst_chat_locale$|^tst_chat_view|^tst_chat_home$|^tst_time_rules$|^tst_time_screens$'
sensitive+='|^tst_vendor_details$|^tst_notification_drawer$|^tst_fax_records$|^tst_fax_details$|^tst_ticket_details$|^tst_task_form$'
sensitive+='|^tst_mirrored_screens$|^tst_ui_l10n$|^tst_app_logger$|^tst_form_parts$|^tst_shared_widgets$|^tst_locale_walk$'
# Of those, the quick ones (scripts/test.sh runs them in one locale and zone every time).
quick='^co_await_check_fixtures$|^tst_chat_locale$|^tst_chat_home$|^tst_time_rules$|^tst_fax_records$|^tst_app_logger$|^tst_ui_l10n$'
runs=(tr_TR.UTF-8/Pacific/Chatham de_DE.UTF-8/America/St_Johns ar_SA.UTF-8/Asia/Kathmandu C.UTF-8/Pacific/Kiritimati
  az_AZ.UTF-8/Pacific/Pago_Pago)

select=(-R "$sensitive")
while [ $# -gt 0 ]; do
  case "$1" in
    --all) select=() ;;
    --quick) select=(-R "$quick") ;;
    --only) runs=("$2"); shift ;;
    *) break ;;
  esac
  shift
done

root=$PWD
build=${QUENRIDGE_BUILD_DIR:-build}
[ "${QUENRIDGE_DEPS_READY:-0}" = 1 ] || bash scripts/setup-deps.sh
if [ "${QUENRIDGE_BUILT:-0}" != 1 ]; then
  cmake -S . -B "$build" -G Ninja > /dev/null
  cmake --build "$build"
fi
export QUENRIDGE_LOCALE_DIR=${QUENRIDGE_LOCALE_DIR:-$(cd "$build" && pwd)/locales}

failed=()
for run in "${runs[@]}"; do
  locale=${run%%/*}
  zone=${run#*/}
  echo "=== $locale, TZ=$zone"
  if ! (cd "$build" && TZ=$zone QT_QPA_PLATFORM=offscreen bash "$root/scripts/with-locale.sh" "$locale" \
        ctest --output-on-failure --repeat until-pass:2 -j"${QUENRIDGE_JOBS:-$(nproc)}" "${select[@]}" "$@"); then
    failed+=("$locale/$zone")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "test-locales: failed in ${failed[*]}" >&2
  exit 1
fi
echo "test-locales: passed in ${#runs[@]} locales and zones"
