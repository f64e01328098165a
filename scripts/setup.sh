#!/usr/bin/env bash
# Installs what is missing: Debian packages, then the web interface's npm
# packages. With --run only what building and running the program needs
# (scripts/apt-packages.txt); without it also what the tests need
# (scripts/apt-packages-test.txt) and what the Windows build fetches (its
# cross-built libraries and node.exe), while the network is at hand: the tests
# run in networks of their own. Safe to run again; it only installs what is
# missing.
set -euo pipefail
cd "$(dirname "$0")/.."

lists=(scripts/apt-packages.txt)
[ "${1:-}" = "--run" ] || lists+=(scripts/apt-packages-test.txt)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

mapfile -t wanted < <(cat "${lists[@]}" | grep -v '^\s*#' | sed '/^\s*$/d')
# One query for all of them; a package dpkg does not know is missing too.
mapfile -t installed < <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null |
  awk '$NF == "installed" { print $1 }')
missing=()
for package in "${wanted[@]}"; do
  [[ " ${installed[*]} " == *" $package "* ]] || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing Debian packages: ${missing[*]}"
  # Other builds on this machine may be installing too: wait for their lock.
  as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}"
fi

if ! command -v node >/dev/null 2>&1; then
  echo "Node.js 20.19 or newer is needed and was not found on the search path." >&2
  exit 1
fi
node -e 'const [a,b]=process.versions.node.split(".").map(Number); process.exit(a>20||(a===20&&b>=19)?0:1)' || {
  echo "Node.js 20.19 or newer is needed; this machine has $(node --version)." >&2
  exit 1
}

# npm ci only when the lock file changed since the last install.
stamp=web/node_modules/.package-lock.json
if [ ! -f "$stamp" ] || [ web/package-lock.json -nt "$stamp" ]; then
  (cd web && npm ci --no-audit --no-fund)
fi

if [ "${1:-}" != "--run" ]; then
  scripts/windows-libraries.sh >/dev/null
  scripts/windows-node.sh >/dev/null
fi
