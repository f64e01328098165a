#!/usr/bin/env bash
# Installs what running needs when it is missing, rebuilds what changed (the
# web interface only when its sources did; of the C++ only the program and its
# bundle, never the tests), then starts the program. Without a display the
# program still sets up and starts the engine and prints the address to open
# in a browser. scripts/test.sh builds and checks everything else.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --run

# The web build leaves a stamp in the build folder (never in dist/, which is
# embedded whole); any web source newer than it, or a missing dist/, means
# build again. The test command type-checks; running only bundles.
stamp=build/web-built.stamp
changed() {
  find web \( -path web/node_modules -o -path web/e2e \) -prune -o -newer "$stamp" -print -quit
}
if [ ! -f dist/index.html ] || [ ! -f "$stamp" ] || [ -n "$(changed)" ]; then
  mkdir -p build
  touch "$stamp.new"
  (cd web && npx --no-install vite build --logLevel warn)
  mv "$stamp.new" "$stamp"
fi

[ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target velmo-quillanthorpe --parallel "$(nproc)"
exec build/velmo-quillanthorpe "$@"
