#!/usr/bin/env bash
# Checks that the C++ lines a change adds or edits follow .clang-format. The older code is not
# reformatted wholesale; each change keeps its own lines formatted.
#   bash scripts/check-format.sh [BASE]   the change since BASE (default: the last commit's parent)
# Prints the lines to change and fails when there are any; `git clang-format BASE` fixes them.
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-HEAD~1}
if ! git rev-parse -q --verify "$base^{commit}" > /dev/null; then
  echo "check-format: no $base to compare with; nothing to check"
  exit 0
fi
formatter=$(command -v clang-format-diff-14 || command -v clang-format-diff || true)
if [ -z "$formatter" ]; then
  echo "check-format: clang-format-diff is not installed" >&2
  exit 1
fi
changes=$(git diff -U0 --no-color "$base" -- '*.cpp' '*.h' ':!app/generated/*' | "$formatter" -p1 || true)
if [ -n "$changes" ]; then
  echo "$changes"
  echo "check-format: the lines above do not follow .clang-format (git clang-format $base fixes them)" >&2
  exit 1
fi
echo "check-format: the changed lines follow .clang-format"
