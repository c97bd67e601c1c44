#!/usr/bin/env bash
# with_keyring.sh ends every process its command started: a command that leaves an accessibility bus
# behind (its launcher killed) and a daemon of its own finds neither running once the run is over.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
pids=$(mktemp "${TMPDIR:-/tmp}/quenridge-leftovers.XXXXXX")
trap 'rm -f "$pids"' EXIT

bash "$here/with_keyring.sh" bash -c '
  launcher=/usr/libexec/at-spi-bus-launcher
  if [ -x "$launcher" ]; then
    "$launcher" --launch-immediately </dev/null >/dev/null 2>&1 &
    for _ in $(seq 50); do [ -S "$XDG_RUNTIME_DIR/at-spi/bus" ] && break; sleep 0.1; done
    pgrep -P $! >>"$1" || true
    kill -KILL $!
  fi
  setsid sleep 600 </dev/null >/dev/null 2>&1 &
  echo $! >>"$1"
' leftovers "$pids"

left=0
while read -r pid; do
  state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null || true)
  if [ -n "$state" ] && [ "$state" != Z ]; then
    echo "still running after the run: $(tr '\0' ' ' <"/proc/$pid/cmdline")" >&2
    kill -KILL "$pid"
    left=1
  fi
done <"$pids"
[ -s "$pids" ] || { echo "the command started nothing" >&2; exit 1; }
exit "$left"
