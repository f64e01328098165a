#!/usr/bin/env bash
# Bundles the web interface into dist/ when it changed, then builds the
# desktop program, which embeds dist/ through the generator in tools/.
# Usage: scripts/build.sh [build-dir] [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
shift || true

scripts/build-web.sh
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build_dir" --parallel "${VQ_JOBS:-$(nproc)}"
