#!/usr/bin/env bash
# The Windows release step: puts a built installer, its minisign signature and
# the update manifest the updater reads (latest.json) into a folder, to be
# served under <base URL>:
#   scripts/windows-release.sh <installer.exe> <version> <base URL> <folder> [options]
#     --key <file>     sign with this minisign secret key (minisign asks for its
#                      password when it has one)
#     --notes <text>   the release notes
# Without --key the step signs with a throwaway key pair made for this run, as
# CI does, and prints the public half as the updater's settings hold it (the
# base64 text of the public-key file); the secret half is gone when the step
# ends. No secret key is ever part of the repository.
set -euo pipefail

usage() {
  sed -n '3,7p' "$0" >&2
  exit 2
}
[ "$#" -ge 4 ] || usage
installer="$1" version="$2" base_url="${3%/}" folder="$4"
shift 4
key="" notes=""
while [ "$#" -gt 0 ]; do
  case "$1" in
    --key) key="$2"; shift 2 ;;
    --notes) notes="$2"; shift 2 ;;
    *) usage ;;
  esac
done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
if [ -z "$key" ]; then
  key="$scratch/release.key"
  minisign -G -W -p "$scratch/release.pub" -s "$key" </dev/null >/dev/null
  base64 -w0 "$scratch/release.pub"
  echo
fi

mkdir -p "$folder"
name="VelmoQuillanthorpe_${version}_x64-setup.exe"
cp "$installer" "$folder/$name"
minisign -S -s "$key" -m "$folder/$name" -x "$folder/$name.minisig" \
  -t "Velmo Quillanthorpe $version for windows-x86_64" >/dev/null
signature="$(base64 -w0 "$folder/$name.minisig")"

VERSION="$version" NOTES="$notes" URL="$base_url/$name" SIGNATURE="$signature" node -e '
  const { VERSION, NOTES, URL, SIGNATURE } = process.env;
  const manifest = {
    version: VERSION,
    ...(NOTES ? { notes: NOTES } : {}),
    pub_date: new Date().toISOString().replace(/\.\d+Z$/, "Z"),
    platforms: { "windows-x86_64-nsis": { url: URL, signature: SIGNATURE } },
  };
  process.stdout.write(JSON.stringify(manifest, null, 2) + "\n");
' >"$folder/latest.json"
