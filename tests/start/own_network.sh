#!/usr/bin/env bash
# Runs a command in a network of its own (only a loopback, of its own), where it may take a fixed port
# (the real program reads its list of servers from port 8080) without meeting another test that does the
# same; where no such network can be made, it runs as it is.
set -euo pipefail
if [ "${QUENRIDGE_OWN_NETWORK:-0}" != 1 ] && command -v unshare >/dev/null && command -v ip >/dev/null &&
   unshare -n true 2>/dev/null; then
  exec unshare -n env QUENRIDGE_OWN_NETWORK=1 bash -c 'ip link set lo up && exec "$@"' own_network "$@"
fi
exec "$@"
