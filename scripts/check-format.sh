#!/usr/bin/env bash
# Checks that every C++ source follows .clang-format (the generated sources excepted).
#   bash scripts/check-format.sh
# Prints the files to change and fails when there are any; `git clang-format` formats a change
# before it is committed, and `clang-format -i FILE` formats a whole file.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$formatter" ]; then
  echo "check-format: clang-format is not installed" >&2
  exit 1
fi
if ! git ls-files -z '*.cpp' '*.h' ':!app/generated/*' | xargs -0 -P"$(nproc)" -n20 "$formatter" --dry-run -Werror 2> /tmp/check-format.$$; then
  grep -E '^[^ ].*: error:' /tmp/check-format.$$ | cut -d: -f1 | sort -u
  rm -f /tmp/check-format.$$
  echo "check-format: the files above do not follow .clang-format" >&2
  exit 1
fi
rm -f /tmp/check-format.$$
echo "check-format: every source follows .clang-format"
