#!/bin/sh
# Runs one benchmark on small sizes: it must run to its end and finish with its figure: lines.
out=$("$@")
rc=$?
printf '%s\n' "$out"
[ "$rc" -eq 0 ] || exit "$rc"
printf '%s\n' "$out" | grep -q '^figure: ' || { echo "$1 printed no figure: lines" >&2; exit 1; }
