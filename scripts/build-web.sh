#!/usr/bin/env bash
# Bundles the web interface into dist/, which the program embeds: the one way
# the bundle is made, for building, running and the Windows program. Only
# when dist/ is missing or a web source changed since the last bundle. The
# type check is the test command's.
set -euo pipefail
cd "$(dirname "$0")/.."

# The stamp lies in the build folder, never in dist/, which is embedded whole.
stamp=build/web-built.stamp
changed() {
  find web \( -path web/node_modules -o -path web/e2e \) -prune -o -newer "$stamp" -print -quit
}
if [ -f dist/index.html ] && [ -f "$stamp" ] && [ -z "$(changed)" ]; then
  exit 0
fi
mkdir -p build
touch "$stamp.new"
(cd web && npm run --silent build -- --logLevel warn)
mv "$stamp.new" "$stamp"
