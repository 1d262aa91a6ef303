#!/usr/bin/env bash
# The soak: the whole show, headless, once with each module of the modules
# folder as its music, to its end. Every run must end with exit code 0, no
# sanitizer report and a complete report (every part finished, the module
# loaded and played). Prints one line per module and the totals.
#   scripts/soak-modules.sh [BUILD] [-- extra beatflash options, e.g. --until 30]
# BUILD defaults to build-asan (the sanitizer build of `make sanitize`);
# the folder is $BEATFLASH_MODULES_DIR, default ../shared/modules beside the
# checkout.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-asan}
shift || true
[ "${1:-}" = "--" ] && shift
extra=("$@")
modules=${BEATFLASH_MODULES_DIR:-../shared/modules}
if ! ls "$modules"/*.s3m > /dev/null 2>&1; then
  echo "soak: no modules in $modules; nothing to do"
  exit 0
fi
out="$build/soak"
mkdir -p "$out"
check=(--music-loaded)
[ ${#extra[@]} -eq 0 ] && check+=(--to-the-end)
failed=0 total=0
start=$(date +%s)
for module in "$modules"/*.s3m; do
  name=$(basename "$module" .s3m)
  total=$((total + 1))
  t0=$(date +%s.%N)
  "$build/beatflash" --headless --quiet --music "$module" --report "$out/$name.json" "${extra[@]}" \
    > "$out/$name.out" 2> "$out/$name.err"
  rc=$?
  t1=$(date +%s.%N)
  verdict=$(python3 scripts/check-report.py "$out/$name.json" "${check[@]}")
  if [ $rc -ne 0 ] || [ -n "$verdict" ] || grep -q 'Sanitizer\|runtime error' "$out/$name.err"; then
    failed=$((failed + 1))
    echo "FAIL $name: exit $rc $verdict (see $out/$name.err)"
  else
    show=$(python3 -c "import json,sys; print(round(json.load(open(sys.argv[1]))['show_seconds'],1))" "$out/$name.json")
    printf 'ok   %-12s show %6ss  host %5.1fs\n' "$name" "$show" "$(echo "$t1 - $t0" | bc)"
  fi
done
echo "soak: $total modules, $failed failed, $(( $(date +%s) - start ))s"
[ $failed -eq 0 ]
