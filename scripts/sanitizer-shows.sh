#!/usr/bin/env bash
# The two whole shows, headless, on the sanitizer build: the normal one and
# the hidden part. Each must end with exit code 0, no sanitizer report and a
# report with every part finished and the song played.
#   scripts/sanitizer-shows.sh [BUILD]   (default build-asan)
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-asan}
out="$build/shows"
mkdir -p "$out"
failed=0
run() {
  local name=$1
  shift
  local t0=$SECONDS
  "$build/beatflash" --headless --quiet --report "$out/$name.json" "$@" > "$out/$name.out" 2> "$out/$name.err"
  local rc=$?
  local verdict
  verdict=$(python3 scripts/check-report.py "$out/$name.json" --to-the-end --music-loaded)
  if [ $rc -ne 0 ] || [ -n "$verdict" ] || grep -q 'Sanitizer\|runtime error' "$out/$name.err"; then
    echo "FAIL $name show: exit $rc $verdict"
    head -n 40 "$out/$name.err"
    failed=1
  else
    echo "ok   $name show: exit 0, complete report, $((SECONDS - t0))s"
  fi
}
run normal
run hidden -- -hidepart vault
exit $failed
