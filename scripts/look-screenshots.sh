#!/usr/bin/env bash
# The README's row of the three looks: one moment of the show (the fire at
# 1:35) as F12 saves it from a 1280x960 window in pixel, sharp and crt, the
# same 320x240 cut of each, at one pixel per pixel.
#   scripts/look-screenshots.sh [BUILD]   writes docs/look-{pixel,sharp,crt}.png
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/beatflash" --headless --quiet --clock 12:00:00 --until 96 --screenshot "1:35=$work/raw.png"
"$build/tools/look_preview" "$work/raw.png" 1280x960 480,720,320,240 "$root/docs"
echo "wrote docs/look-pixel.png, docs/look-sharp.png, docs/look-crt.png"
