#!/usr/bin/env bash
# Runs a command in a network of its own (only a loopback, of its own), where it may take a fixed port
# (the real program reads its list of servers from port 8080) without meeting another test, or the
# devserver of scripts/run.sh, that does the same: as root, or in a user namespace of its own where the
# system lets a user make one. Where neither can be made, the command runs in the machine's network with
# QUENRIDGE_DOMAIN_LIST_PORT naming a free port to take instead of 8080.
set -euo pipefail
if [ "${QUENRIDGE_OWN_NETWORK:-0}" != 1 ] && command -v unshare > /dev/null && command -v ip > /dev/null; then
  for how in "--net" "--map-current-user --net"; do
    # shellcheck disable=SC2086
    if unshare $how ip link set lo up 2> /dev/null; then
      # shellcheck disable=SC2086
      exec unshare $how env QUENRIDGE_OWN_NETWORK=1 bash -c 'ip link set lo up && exec "$@"' own_network "$@"
    fi
  done
fi
if [ "${QUENRIDGE_OWN_NETWORK:-0}" != 1 ]; then
  QUENRIDGE_DOMAIN_LIST_PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  export QUENRIDGE_DOMAIN_LIST_PORT
fi
exec "$@"
