#!/usr/bin/env bash
# The player and the emulated card against openmpt123 rendering the same
# module for the same song time, in one run: both host times and the ratio.
#   bench/player_vs_openmpt.sh [BUILD] [MODULE] [SECONDS]
set -euo pipefail
build=${1:-build}
module=${2:-$build/assets/musiikki.s3m}
seconds=${3:-180}
player="$build/player_render"
[ -x "$player" ] || { echo "no $player: build with Google Benchmark installed"; exit 0; }
[ -f "$module" ] || { echo "no module '$module'"; exit 0; }
command -v openmpt123 >/dev/null || { echo "openmpt123 is not installed (scripts/install-deps.sh)"; exit 0; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$module" "$work/song.s3m"

ours=$("$player" "$module" "$seconds")
our_time=$(awk '/^host_seconds/ {print $2}' <<<"$ours")

start=$(date +%s.%N)
openmpt123 --render --end-time "$seconds" --repeat -1 --force --quiet "$work/song.s3m" >/dev/null 2>&1
end=$(date +%s.%N)
ref_time=$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f", b - a}')

echo "module: $module, $seconds s of song"
echo "beatflash player + GF1: ${our_time} s host time ($(awk '/^frames/ {print $2}' <<<"$ours") frames)"
echo "openmpt123 --render:    ${ref_time} s host time (48000 Hz, its defaults)"
awk -v a="$our_time" -v b="$ref_time" 'BEGIN {printf "ratio openmpt123 / beatflash: %.2f (above 1: beatflash is faster)\n", b / a}'
