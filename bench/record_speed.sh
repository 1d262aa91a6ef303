#!/usr/bin/env bash
# --record of the whole show: host time, speed against real time, the
# file's size and ffmpeg's peak memory (ffmpeg run through a shim that
# reads its resource use). UNTIL=T records only up to show time T.
set -euo pipefail
build=${1:-build}
exe="$(cd "$(dirname "$build/beatflash")" && pwd)/beatflash"
ffmpeg=$(command -v ffmpeg) || { echo "record_speed: ffmpeg is not installed; skipped"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/ffmpeg" <<PY
#!/usr/bin/env python3
import resource, subprocess, sys
code = subprocess.call(["$ffmpeg"] + sys.argv[1:])
with open("$work/peak_kib", "w") as f:
    f.write(str(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss))
sys.exit(code)
PY
chmod +x "$work/ffmpeg"
until_args=()
[ -n "${UNTIL:-}" ] && until_args=(--until "$UNTIL")
start=$(date +%s.%N)
PATH="$work:$PATH" "$exe" --quiet --clock 12:00:00 --record "$work/show.mp4" --report "$work/report.json" \
  ${RECORD_QUALITY:+--record-quality "$RECORD_QUALITY"} "${until_args[@]}"
end=$(date +%s.%N)
python3 - "$work/report.json" "$start" "$end" "$work/peak_kib" "$work/show.mp4" <<'PY'
import json, os, sys
r = json.load(open(sys.argv[1]))
wall = float(sys.argv[3]) - float(sys.argv[2])
peak = int(open(sys.argv[4]).read()) / 1024
size = os.path.getsize(sys.argv[5]) / 1e6
print(f"record: show {r['show_seconds']:.1f} s in {wall:.1f} s host time, {r['show_seconds'] / wall:.2f}x real time, "
      f"file {size:.1f} MB, ffmpeg peak {peak:.0f} MB")
PY
