#!/usr/bin/env bash
# The player and the emulated card alone (no visual part) rendering a stretch
# of song time: host time and how many times faster than real time, for the
# show's own song and each module of the shared modules folder.
#   bench/player_speed.sh [BUILD] [SECONDS]
set -euo pipefail
build=${1:-build}
seconds=${2:-180}
player="$build/player_render"
[ -x "$player" ] || { echo "no $player: build with Google Benchmark installed"; exit 0; }
modules_dir=${BEATFLASH_MODULES_DIR:-$(dirname "$0")/../../shared/modules}

modules=("$build/assets/musiikki.s3m")
if [ -d "$modules_dir" ]; then
  for m in "$modules_dir"/*.s3m; do [ -f "$m" ] && modules+=("$m"); done
fi
printf '%-28s %10s %10s\n' module host_s x_real
for m in "${modules[@]}"; do
  [ -f "$m" ] || continue
  out=$("$player" "$m" "$seconds")
  t=$(awk '/^host_seconds/ {print $2}' <<<"$out")
  awk -v n="$(basename "$m")" -v t="$t" -v s="$seconds" 'BEGIN {printf "%-28s %10.3f %10.0f\n", n, t, s / t}'
done
