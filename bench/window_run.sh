#!/usr/bin/env bash
# A whole watched run in a window, as on a machine without a GPU: Xvfb
# (SDL picks its renderer as on any desktop), openbox when installed, and
# sound through a PulseAudio null sink (or SDL's disk audio, which plays in
# real time too). Prints the run's CPU use (all threads, in % of one core),
# wall time against show time, pictures presented and dropped, and the sound
# device's underruns. A figure, not a test: the goal is at most 40% of a core.
#   bench/window_run.sh [BUILD] [extra beatflash options, e.g. --until 30]
# BENCH_DISPLAY=:N picks the X display number (default: a free one).
# BENCH_KEYS="Tab" presses those keys (xdotool names) once the window is up,
# e.g. to measure the run with the inside view shown.
set -euo pipefail
build=${1:-build}
shift || true
# shellcheck source=bench/lib/desktop.sh
. "$(dirname "$0")/lib/desktop.sh"

TIMEFORMAT="%R %U %S"
if [ -n "${BENCH_KEYS:-}" ] && command -v xdotool > /dev/null; then
  (
    for _ in $(seq 100); do
      window=$(xdotool search --name " / " 2> /dev/null | head -1) && [ -n "$window" ] && break
      sleep 0.1
    done
    xdotool windowactivate --sync "$window" > /dev/null 2>&1 || true
    for key in $BENCH_KEYS; do xdotool key "$key"; done
  ) &
  pids+=($!)
fi
{ time "$build/beatflash" --quiet --clock 12:00:00 --report "$work/report.json" "$@" > /dev/null 2> "$work/stderr"; } 2> "$work/time"
read -r real user sys < "$work/time"
python3 - "$work/report.json" "$real" "$user" "$sys" "$sound" << 'PY'
import json, sys
r = json.load(open(sys.argv[1]))
real, user, sys_ = (float(x) for x in sys.argv[2:5])
w = r.get("window") or {}
print(f"renderer: {w.get('renderer')}; sound: {sys.argv[5]}")
print(f"show {r['show_seconds']:.2f} s, wall {real:.2f} s (wall/show {real / r['show_seconds']:.3f})")
print(f"cpu {100 * (user + sys_) / real:.1f}% of one core (user {user:.2f} s, system {sys_:.2f} s)")
print(f"pictures presented {w.get('frames_presented')}, dropped {w.get('frames_dropped')}; "
      f"sound underruns {(r.get('gf1') or {}).get('audio_underruns')}")
PY
