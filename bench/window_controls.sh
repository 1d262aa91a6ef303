#!/usr/bin/env bash
# The controls of a watched window as a person uses them, on the desktop of
# bench/lib/desktop.sh, driven with xdotool: from --start 50, Right at 0:57
# and at 1:24, Left, Home, two resizes, the whole screen on and off, Esc.
# Prints, for each build given (side by side when several, e.g. the build
# before a change and after it), the report's figures: wall seconds from
# each seek's key to the first moving picture, the sound device's
# underruns (at seeks and otherwise, where the build counts them apart),
# and pictures presented and dropped. A figure, not a test: the goal is a
# moving picture within 0.3 s of a seek's key and no underrun but the one
# a seek restarts.
#   bench/window_controls.sh [BUILD...]
# BENCH_SCALE=N sizes the window (default 2: 640x480; 0: as large as fits).
set -euo pipefail
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(build)
command -v xdotool > /dev/null || { echo "window_controls: xdotool is not installed; skipped"; exit 0; }
# shellcheck source=bench/lib/desktop.sh
. "$(dirname "$0")/lib/desktop.sh"
export XDG_STATE_HOME="$work/state"  # the person's own volume stays theirs
scale=()
[ "${BENCH_SCALE:-2}" = 0 ] || scale=(--scale "${BENCH_SCALE:-2}")

for build in "${builds[@]}"; do
  report="$work/report.json"
  rm -f "$report"
  "$build/beatflash" --quiet --clock 12:00:00 --start 50 "${scale[@]}" --report "$report" > /dev/null 2> "$work/stderr" &
  pid=$!
  find_window
  [ -n "$window" ] || { echo "$build: no window"; kill "$pid"; continue; }
  sleep 1.5   # the replay to 0:50 and the first pictures
  sleep 5.5; xdotool key Right          # about 0:57, to 1:07
  sleep 17;  xdotool key Right          # about 1:24, to 1:34
  sleep 3;   xdotool key Left
  sleep 3;   xdotool key Home
  sleep 2;   xdotool windowsize "$window" 800 600
  sleep 1.5; xdotool windowsize "$window" 640 480
  sleep 1.5; xdotool key f
  sleep 1.5; xdotool key f
  sleep 1.5; xdotool key Escape
  wait "$pid" || true
  python3 - "$report" "$build" "$sound" << 'PY'
import json, sys
r = json.load(open(sys.argv[1]))
w = r.get("window") or {}
print(f"{sys.argv[2]}: renderer {w.get('renderer')}; sound: {sys.argv[3]}")
seeks = w.get("seek_seconds")
if seeks is not None:
    print("  seek to moving picture: " + ", ".join(f"{s:.3f} s" for s in seeks))
print(f"  underruns: {(r.get('gf1') or {}).get('audio_underruns')} in all", end="")
if "underruns_at_seeks" in w:
    print(f", {w['underruns_at_seeks']} at seeks, {w['underruns_otherwise']} otherwise", end="")
print(f"; pictures presented {w.get('frames_presented')}, dropped {w.get('frames_dropped')}")
PY
done
