#!/usr/bin/env bash
# Set-up, build, then start the local devserver on 127.0.0.1 and the client pointed at it. The devserver
# takes port 8080 (QUENRIDGE_DEV_PORT names another); when 8080 is taken, a free port.
set -euo pipefail
cd "$(dirname "$0")/.."

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
listening() {
  (exec 3<> "/dev/tcp/127.0.0.1/$1") 2> /dev/null
}

port=${QUENRIDGE_DEV_PORT:-8080}
if [ -z "${QUENRIDGE_DEV_PORT:-}" ] && listening "$port"; then
  port=$(free_port)
  echo "run: port 8080 is taken; the devserver takes port $port"
fi
link="http://127.0.0.1:${port}/"
build=${QUENRIDGE_BUILD_DIR:-build}

bash scripts/setup-deps.sh
cmake -S . -B "$build" -G Ninja \
  -DQUENRIDGE_DEFAULT_LINK="$link" \
  -DQUENRIDGE_DEV_SERVER_LINK="$link" \
  -DQUENRIDGE_DOMAIN_LIST_URL="${link}domains.txt"
cmake --build "$build"

"$build/devserver/devserver" --port "$port" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
# The client starts once the devserver listens (at most 30 s; a devserver that ends stops the run).
for ((tries = 0; ; tries++)); do
  listening "$port" && break
  if ! kill -0 "$server" 2> /dev/null; then
    echo "run: the devserver ended before it listened on port $port" >&2
    exit 1
  fi
  if [ "$tries" -ge 300 ]; then
    echo "run: the devserver did not listen on port $port within 30 s" >&2
    exit 1
  fi
  sleep 0.1
done

# The chat server's access token is an installation setting; the devserver's chat peer takes its seeded
# development value.
export QUENRIDGE_CHAT_ACCESS_TOKEN=${QUENRIDGE_CHAT_ACCESS_TOKEN:-$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["access_token"])' devserver/seed/chat/chat.json)}
"$build/quenridge" "$@"
