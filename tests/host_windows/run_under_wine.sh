#!/bin/sh
# Runs one Windows test program under Wine on its own virtual X display, then ends the prefix's
# wineserver so that the next test starts clean.
#   run_under_wine.sh prefix <wineprefix>            create the prefix once (wineboot -i)
#   run_under_wine.sh run <wineprefix> <program.exe> [arguments...]
set -u
mode=$1
export WINEPREFIX=$2
shift 2
export WINEDEBUG=${WINEDEBUG:--all}
# No .NET or HTML engine installers; the tests' own dwmapi.dll records window attributes.
export WINEDLLOVERRIDES="mscoree,mshtml=;dwmapi=n,b"
wine64=${QUENRIDGE_WINE64:-/usr/lib/wine/wine64}
# wineserver from the same installation.
export PATH="$(dirname "$wine64"):$PATH"
screen="-screen 0 2560x1600x24"

case $mode in
prefix)
    if [ -f "$WINEPREFIX/.quenridge-ready" ]; then
        exit 0
    fi
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    xvfb-run -a -s "$screen" sh -c '"$0" wineboot -i && wineserver -w' "$wine64" || exit 1
    touch "$WINEPREFIX/.quenridge-ready"
    ;;
run)
    xvfb-run -a -s "$screen" sh -c '"$0" "$@"; code=$?; wineserver -k 2>/dev/null; wineserver -w; exit $code' "$wine64" "$@"
    ;;
*)
    echo "usage: $0 prefix|run <wineprefix> ..." >&2
    exit 2
    ;;
esac
