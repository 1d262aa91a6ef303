#!/usr/bin/env bash
# A seek back late in the show, in a watched window on the desktop of
# bench/lib/desktop.sh, driven with xdotool: the window starts at 1:50,
# plays for about two seconds and Left takes it 10 s back, a replay of the
# machine from the start to about 1:42. Prints, for each build given (side
# by side when several, e.g. the build before a change and after it), the
# wall seconds from the key to the first moving picture as the window's
# report counts them, for each of RUNS runs (default 5) and their median.
# A figure, not a test: the goal is a moving picture within 0.3 s.
#   bench/window_seek_back.sh [BUILD...]
set -euo pipefail
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(build)
command -v xdotool > /dev/null || { echo "window_seek_back: xdotool is not installed; skipped"; exit 0; }
# shellcheck source=bench/lib/desktop.sh
. "$(dirname "$0")/lib/desktop.sh"
export XDG_STATE_HOME="$work/state"  # the person's own volume stays theirs
runs=${RUNS:-5}

for build in "${builds[@]}"; do
  seeks=()
  for _ in $(seq "$runs"); do
    report="$work/report.json"
    rm -f "$report"
    "$build/beatflash" --quiet --clock 12:00:00 --start 110 --scale 2 --report "$report" > /dev/null 2> "$work/stderr" &
    pid=$!
    find_window
    [ -n "$window" ] || { echo "$build: no window"; kill "$pid"; break; }
    sleep 2.5  # the replay to 1:50 and about two seconds of the show
    xdotool key Left
    sleep 1.5
    xdotool key Escape
    wait "$pid" || true
    seeks+=("$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["window"]["seek_seconds"][0])' "$report")")
  done
  python3 - "$build" "$sound" "${seeks[@]}" << 'PY'
import statistics, sys
build, sound, seeks = sys.argv[1], sys.argv[2], [float(s) for s in sys.argv[3:]]
print(f"{build}: seek back from about 1:52, key to moving picture ({sound}):")
print("  " + ", ".join(f"{s:.3f} s" for s in seeks) + (f"; median {statistics.median(seeks):.3f} s" if seeks else ""))
PY
done
