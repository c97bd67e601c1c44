#!/usr/bin/env bash
# Set-up, build, then start the local devserver on 127.0.0.1 and the client pointed at it.
set -euo pipefail
cd "$(dirname "$0")/.."

port=${QUENRIDGE_DEV_PORT:-8080}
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
sleep 0.5

# The chat server's access token is an installation setting; the devserver's chat peer takes its seeded
# development value.
export QUENRIDGE_CHAT_ACCESS_TOKEN=${QUENRIDGE_CHAT_ACCESS_TOKEN:-$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["access_token"])' devserver/seed/chat/chat.json)}
"$build/quenridge" "$@"
