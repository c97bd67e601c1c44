#!/usr/bin/env bash
# Set-up, build and every test (the command CI runs).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh
build=${QUENRIDGE_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja
cmake --build "$build"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
