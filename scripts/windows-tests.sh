#!/usr/bin/env bash
# Cross-builds the Windows program, its installer and their tests
# with mingw-w64 (the third-party libraries and node.exe first, once per
# machine: scripts/windows-libraries.sh, scripts/windows-node.sh) and runs the
# tests under wine, in a fresh wine prefix that goes at the end.
# Needs a display and the engine's port: scripts/test.sh runs it under Xvfb in
# a network of its own.
#   scripts/windows-tests.sh [build folder [ctest options...]]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-windows}"

wine_bin="$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)"
wineserver_bin="$(command -v wineserver || echo /usr/lib/wine/wineserver)"

libraries="$(scripts/windows-libraries.sh)"
node_exe="$(scripts/windows-node.sh)"
# The configuration embeds the built web interface.
scripts/build-web.sh
# Configured every time, so a build folder kept from before takes the current
# library prefix and node.exe (a configure with nothing changed is quick).
cmake -S . -B "$build" --toolchain cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVQ_WINDOWS_LIBRARIES="$libraries" -DVQ_WINDOWS_NODE="$node_exe" >/dev/null
cmake --build "$build" --parallel "${VQ_JOBS:-6}"

scratch="$(mktemp -d)"
export WINEPREFIX="$scratch/prefix" HOME="$scratch/home" LANG=C.UTF-8 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winemenubuilder.exe=d"
mkdir -p "$HOME" "$WINEPREFIX"
server=""
finish() {
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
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
# Windows 10, as the program needs (and node.exe refuses the older default).
"$wine_bin" reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1
"$wineserver_bin" -k
"$wineserver_bin" -w
"$wineserver_bin" -p >/dev/null 2>&1
"$wine_bin" wineboot >/dev/null 2>&1

# A file of this machine as the programs under wine name it: drive Z: is the root.
windows_path() {
  local path
  path="$(realpath "$1")"
  printf 'Z:%s' "${path//\//\\}"
}

# The tests' web server on free ports of the loopback, with certificates from
# a test CA that the prefix trusts (test_server.mjs says which servers and
# routes); its ports go to the tests as VQ_TEST_SERVER_PORTS, and what it
# serves under /download/ lies in VQ_TEST_DOWNLOADS.
tests/windows/support/make_certificates.sh "$scratch/certificates"
mkdir -p "$scratch/downloads"
exec {server_out}< <(exec node tests/windows/support/test_server.mjs "$scratch/certificates" \
  "$scratch/downloads")
server=$!
if ! read -r -t 60 VQ_TEST_SERVER_PORTS <&"$server_out"; then
  echo "the tests' web server did not start" >&2
  exit 1
fi
VQ_TEST_DOWNLOADS="$(windows_path "$scratch/downloads")"
export VQ_TEST_SERVER_PORTS VQ_TEST_DOWNLOADS
"$wine_bin" "$build/tests/windows/http_client_test.exe" --helper trust-ca \
  "$(windows_path "$scratch/certificates/ca.der")"

# The release of version 0.3.0 of the update's end-to-end test, signed with a
# key made for this run; the program checks it with VQ_TEST_UPDATE_PUBKEY.
https_port="$(node -e 'process.stdout.write(String(JSON.parse(process.argv[1]).https))' \
  "$VQ_TEST_SERVER_PORTS")"
VQ_TEST_UPDATE_PUBKEY="$(scripts/windows-release.sh \
  "$build/tests/windows/velmo-quillanthorpe-0.3.0-setup.exe" 0.3.0 \
  "https://localhost:$https_port/download" "$scratch/downloads" --notes "The test's release")"
export VQ_TEST_UPDATE_PUBKEY

# The desktop process (which also holds the taskbar) is not running after
# wineboot: it starts with the first program that needs a window, and window
# tests that start at the same time, on a busy machine, can find it half made.
# So one program opens the desktop first, waits until it and its taskbar are up
# and a window can be made, and stays on it until every test has run.
"$wine_bin" "$build/tests/windows/tray_test.exe" --helper desktop >"$scratch/desktop.log" 2>&1 &
holder=$!
for _ in $(seq 600); do
  grep -q "desktop ready" "$scratch/desktop.log" && break
  kill -0 "$holder" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q "desktop ready" "$scratch/desktop.log"; then
  echo "wine's desktop did not come up:" >&2
  cat "$scratch/desktop.log" >&2
  exit 1
fi
status=0
ctest --test-dir "$build" --output-on-failure --no-tests=error -j 4 "${@:2}" || status=$?
kill "$holder" 2>/dev/null || true
exit "$status"
