#!/usr/bin/env bash
# Renders every screen the picture checks render and keeps the pictures, for a person to look at:
#   scripts/screenshots.sh [folder]    (default: build/screenshots)
# Runs the suites labelled "screenshots" (and the sign-in and shell pictures) offscreen with
# QUENRIDGE_SCREENSHOT_DIR set; the test run proper writes no pictures.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${QUENRIDGE_BUILD_DIR:-build}
folder=$(realpath -m "${1:-$build/screenshots}")
suites=(tst_ui_screenshots tst_signin tst_account_screenshots tst_home_screenshots tst_drawers_gallery
        tst_screen_parts_gallery)

cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build"
mkdir -p "$folder"
status=0
for suite in "${suites[@]}"; do
  case $suite in
    tst_signin) cases=(screenshots) ;;
    *) cases=() ;;
  esac
  # A suite runs in its area's program, as CTest runs it: "<program>" "<suite>".
  eval "command=($(ctest --test-dir "$build" -N -V -R "^$suite\$" | sed -n 's/^.*Test command: //p'))"
  (cd "$build/tests" && QT_QPA_PLATFORM=offscreen QUENRIDGE_TEST_MODE=1 QUENRIDGE_SCREENSHOT_DIR="$folder" \
    "${command[@]}" "${cases[@]}" -silent) || status=1
done
echo "Pictures in $folder"
exit $status
