#!/usr/bin/env bash
# Installs what is missing, checks the C++ formatting and the web interface's
# types, builds everything and runs every test suite: C++ (plain and with
# AddressSanitizer + UBSan), the Windows program with its
# updater and installer (cross-built with mingw-w64, run under wine), the web
# interface (Vitest), the engine stand-in (node --test) and the
# end-to-end tests in Chromium.
# VQ_JOBS caps the parallel jobs of builds and test runs (default: all cores).
# Every suite runs even when an earlier one failed; the exit code is non-zero
# when any failed, and a suite whose tests are not found fails.
set -uo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

scripts/setup.sh || exit 1

failed=()
stage() {
  local name="$1"
  shift
  echo
  echo "==> $name"
  if "$@"; then
    echo "==> $name: ok"
  else
    echo "==> $name: FAILED"
    failed+=("$name")
  fi
}

# Tests that open windows get a virtual display and a private session bus, in
# a network of their own: nothing else on the machine can hold the ports they
# use (the engine's fixed port among them), and nothing outside is reached.
with_display() {
  scripts/private_network.sh xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$@"
}

# Runs the command when files match the pattern, else fails: a suite whose
# folder moved must not pass by running nothing.
with_tests() {
  local pattern="$1"
  shift
  if ! compgen -G "$pattern" >/dev/null; then
    echo "No tests match $pattern"
    return 1
  fi
  "$@"
}

jobs="${VQ_JOBS:-$(nproc)}"
stage "C++ format" scripts/format.sh --check
stage "web type check" bash -c "cd web && npm run --silent typecheck"
stage "build" scripts/build.sh build
stage "build with sanitizers" scripts/build.sh build-asan -DVQ_SANITIZE=ON
stage "C++ tests" with_display ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"
sanitized_tests() {
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    with_display ctest --test-dir build-asan --output-on-failure --no-tests=error -j "$jobs" \
    -LE no-sanitizer
}
stage "C++ tests with sanitizers" sanitized_tests
stage "Windows tests" with_display env VQ_JOBS="$jobs" scripts/windows-tests.sh
stage "web tests" bash -c "cd web && npx vitest run"
stage "web lint" bash -c "cd web && npm run --silent lint"
stage "engine tests" with_tests "engine/test/*.test.mjs" \
  node --test --test-concurrency="$jobs" engine/test/
stage "end-to-end tests" with_tests "web/e2e/*.test.mjs" \
  with_display node --test --test-concurrency=4 web/e2e/

echo
if [ "${#failed[@]}" -gt 0 ]; then
  echo "Failed: ${failed[*]}"
  exit 1
fi
echo "All suites passed."
