#!/usr/bin/env bash
# Builds the web interface into dist/, then the desktop program, which embeds
# dist/ through the generator in tools/. Usage: scripts/build.sh [build-dir] [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
shift || true

if [ -z "${VQ_SKIP_WEB_BUILD:-}" ] || [ ! -f dist/index.html ]; then
  (cd web && npm run --silent build)
fi
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build_dir" --parallel "${VQ_JOBS:-$(nproc)}"
