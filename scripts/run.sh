#!/usr/bin/env bash
# Installs what is missing, builds the web interface and the desktop program,
# then starts the program. Without a display the program still sets up and
# starts the engine and prints the address to open in a browser.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh build
exec build/velmo-quillanthorpe "$@"
