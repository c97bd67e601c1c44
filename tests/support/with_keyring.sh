#!/usr/bin/env bash
# Runs a command on a private D-Bus session bus with a gnome-keyring Secret Service of its own,
# unlocked with a throwaway password:
#
#     tests/support/with_keyring.sh <command> [arguments...]
#
# Nothing of it touches the user's own bus or keyring: the daemon keeps its keyring files in a scratch
# home that is removed afterwards, and no prompt can reach a display. Whatever the command leaves running
# (an accessibility bus whose launcher was killed, a daemon of its own) ends with the run. The command sees
#   QUENRIDGE_TEST_KEYRING_BUS       the private bus's address (the client uses a credential store in a
#                                    test run only on this bus)
#   QUENRIDGE_TEST_KEYRING_PASSWORD  the keyring's password, to start the daemon again
set -euo pipefail

if [ "${1:-}" != --inside ]; then
  for tool in dbus-run-session gnome-keyring-daemon; do
    if ! command -v "$tool" >/dev/null; then
      echo "with_keyring: $tool is missing (scripts/setup-deps.sh installs it)" >&2
      exit 1
    fi
  done
  here=$(cd "$(dirname "$0")" && pwd)
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/quenridge-keyring.XXXXXX")
  # The processes of the run: every one started inside it inherits the run's XDG_RUNTIME_DIR.
  leftovers() {
    grep -lszxF -- "XDG_RUNTIME_DIR=$scratch/run" /proc/[0-9]*/environ | cut -d/ -f3 || true
  }
  end_run() {
    local pids tries=0
    pids=$(leftovers)
    if [ -n "$pids" ]; then
      kill -TERM $pids 2>/dev/null || true
      while [ -n "$(leftovers)" ] && [ $tries -lt 20 ]; do
        sleep 0.1
        tries=$((tries + 1))
      done
      pids=$(leftovers)
      [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
    fi
    rm -rf "$scratch"
  }
  trap end_run EXIT
  mkdir -m 700 "$scratch/home" "$scratch/run"
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION \
      -u GNOME_DESKTOP_SESSION_ID -u GNOME_KEYRING_CONTROL -u DBUS_SESSION_BUS_ADDRESS \
      HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" XDG_CONFIG_HOME="$scratch/home/.config" \
      XDG_CACHE_HOME="$scratch/home/.cache" XDG_RUNTIME_DIR="$scratch/run" \
      dbus-run-session --config-file="$here/keyring-bus.conf" -- bash "$here/with_keyring.sh" --inside "$@" \
      || status=$?
  exit "$status"
fi

shift
QUENRIDGE_TEST_KEYRING_PASSWORD=$(head -c 24 /dev/urandom | base64 | tr -d '/+=')
export QUENRIDGE_TEST_KEYRING_PASSWORD
printf '%s' "$QUENRIDGE_TEST_KEYRING_PASSWORD" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
# The daemon takes its name on the bus after its starter returns, late on a busy machine: the command
# starts once the Secret Service answers.
owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}
tries=0
until owned; do
  if [ $tries -ge 300 ]; then
    echo "with_keyring: the Secret Service did not come up within 30 s" >&2
    exit 1
  fi
  sleep 0.1
  tries=$((tries + 1))
done
export QUENRIDGE_TEST_KEYRING_BUS="$DBUS_SESSION_BUS_ADDRESS"
"$@"
