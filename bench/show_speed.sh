#!/usr/bin/env bash
# A headless show without captures, on each machine profile: show time,
# host time, speed against real time, and each part's frames and rate.
set -euo pipefail
build=${1:-build}
exe="$build/beatflash"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for machine in ${MACHINES:-486 386 pentium}; do
  "$exe" --headless --quiet --machine "$machine" --clock 12:00:00 --report "$out/$machine.json" >/dev/null
  python3 - "$out/$machine.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
print(f"machine {r['machine']}: show {r['show_seconds']:.2f} s, host {r['host_seconds']:.2f} s, "
      f"speed {r['speed']:.1f}x real time")
for p in r.get("parts", []):
    length = p["end"] - p["start"]
    rate = p["frames"] / length if length > 0 else 0
    print(f"  {p['name']:<20} {p['start']:8.2f} {p['end']:8.2f} {length:7.2f} s {p['frames']:7d} frames {rate:7.1f}/s")
PY
done
