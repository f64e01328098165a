#!/usr/bin/env bash
# Formats the C++ sources as .clang-format says. With --check it changes
# nothing and fails, naming each file that is not formatted (the test command
# runs it so).
#   scripts/format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(find config src tests tools \( -name '*.cpp' -o -name '*.h' \) | sort)
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run --Werror "${files[@]}" || {
    echo "Some C++ files are not formatted: scripts/format.sh formats them." >&2
    exit 1
  }
else
  clang-format -i "${files[@]}"
fi
