#!/usr/bin/env bash
# Cross-builds the Windows system services with mingw-w64 and runs their tests
# under wine, in a fresh wine prefix that goes at the end. Needs a display:
# scripts/test.sh runs it under Xvfb.
#   scripts/windows-tests.sh [build folder [ctest options...]]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-windows}"

wine_bin="$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)"
wineserver_bin="$(command -v wineserver || echo /usr/lib/wine/wineserver)"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" --toolchain cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --parallel "${VQ_JOBS:-6}"

scratch="$(mktemp -d)"
export WINEPREFIX="$scratch/prefix" HOME="$scratch/home" LANG=C.UTF-8 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winemenubuilder.exe=d"
mkdir -p "$HOME" "$WINEPREFIX"
finish() {
  "$wineserver_bin" -k >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap finish EXIT

# One server for the prefix and every test, its output away from the tests'
# pipes (wine's background services would otherwise hold them open).
"$wineserver_bin" -p >/dev/null 2>&1
"$wine_bin" wineboot -i >/dev/null 2>&1
# No wait for a window manager: a message box then opens at once. The desktop
# process that wineboot left running read the old setting, so the server and
# that process start again, here, where their output goes nowhere.
"$wine_bin" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
"$wineserver_bin" -k
"$wineserver_bin" -w
"$wineserver_bin" -p >/dev/null 2>&1
"$wine_bin" wineboot >/dev/null 2>&1
ctest --test-dir "$build" --output-on-failure -j 4 "${@:2}"
