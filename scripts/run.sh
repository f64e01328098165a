#!/usr/bin/env bash
# Installs what running needs when it is missing, rebuilds what changed (the
# web interface only when its sources did; of the C++ only the program and its
# bundle, never the tests), then starts the program. Without a display the
# program still sets up and starts the engine and prints the address to open
# in a browser. scripts/test.sh builds and checks everything else.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --run

scripts/build-web.sh

[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target velmo-quillanthorpe --parallel "$(nproc)"
exec build/velmo-quillanthorpe "$@"
