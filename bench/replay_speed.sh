#!/usr/bin/env bash
# What a seek by replay costs: a fresh machine run headless from the start
# to a show time, as a seek back replays it. For each build given (side by
# side when several, e.g. main's build and this one), the host milliseconds
# per show second of the replay (the slope between a replay to 10 s and one
# to 110 s, so the start-up of the process drops out) and the whole time of
# a replay to 1:50 (the fastest of RUNS runs, default 7, of each; the
# builds take turns).
#   bench/replay_speed.sh [BUILD...]
set -euo pipefail
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(build)
python3 - "${RUNS:-7}" "${builds[@]}" << 'PY'
import subprocess, sys, time

runs, builds = int(sys.argv[1]), sys.argv[2:]

def replay(build, until):
    start = time.perf_counter()
    subprocess.run([f"{build}/beatflash", "--headless", "--quiet", "--clock", "12:00:00", "--until", str(until)],
                   check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start

# The builds take turns, so that a busy moment of the host falls on all of them.
best = {(b, u): float("inf") for b in builds for u in (10, 110)}
for _ in range(runs):
    for build in builds:
        for until in (10, 110):
            best[build, until] = min(best[build, until], replay(build, until))

print(f"{'build':<40} {'ms per show s':>14} {'replay to 1:50':>15}")
for build in builds:
    short, long = best[build, 10], best[build, 110]
    print(f"{build:<40} {1000 * (long - short) / 100:14.2f} {long:13.3f} s")
PY
