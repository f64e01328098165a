#!/usr/bin/env bash
# Draws the program's icon file from the web interface's icon: the six images
# of config/icons/icon.ico (16, 24, 32, 48, 64 and 256 pixels; the largest
# stored as PNG, the others as 32-bit bitmaps) rendered from
# web/public/icon.svg. The window, the tray, the installer and the page's
# /icon.ico all use that file, so run this after changing the SVG and commit
# both; window_icon_test checks that they agree.
# Needs rsvg-convert (librsvg2-bin) and icotool (icoutils).
# Usage: scripts/make_icon.sh [output.ico]
set -euo pipefail
cd "$(dirname "$0")/.."
output="${1:-config/icons/icon.ico}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for size in 16 24 32 48 64 256; do
  rsvg-convert --width "$size" --height "$size" web/public/icon.svg -o "$work/$size.png"
done
icotool --create --output "$work/icon.ico" \
  "$work/16.png" "$work/24.png" "$work/32.png" "$work/48.png" "$work/64.png" \
  --raw "$work/256.png"
mv "$work/icon.ico" "$output"
