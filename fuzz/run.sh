#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 60)
# on its seed corpus; a crash, leak or timeout fails the run.
#   fuzz/run.sh [SECONDS] [TARGET...]     e.g. fuzz/run.sh 600 module
# Seeds: fuzz/corpus/<name> (hand-made, committed). The module fuzzer also
# reads the modules of $BEATFLASH_MODULES_DIR (default ../shared/modules beside the checkout)
# and the generated song of the normal build, when they exist; new inputs
# go to $BUILD_FUZZ/corpus/<name>, never into the repository.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=${BUILD_FUZZ:-build-fuzz}
modules=${BEATFLASH_MODULES_DIR:-../shared/modules}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" _fuzz.cpp)"); done
fi
# -O1 with line tables: quick to build, sanitizer reports with lines, asserts on.
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DBEATFLASH_FUZZ=ON -DBEATFLASH_WINDOW=OFF \
  -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_CXX_FLAGS_FUZZ="-O1 -gline-tables-only" > /dev/null
cmake --build "$build" -j "$(nproc)" --target $(printf '%s_fuzz ' "${targets[@]}")
# All targets at once, each for the full time: the run takes SECONDS, not
# SECONDS per target.
run_one() {
  local name=$1 work="$build/corpus/$1"
  mkdir -p "$work" "$build/artifacts/$name"
  local extra=()
  if [ "$name" = module ]; then
    [ -d "$modules" ] && extra+=("$modules")
    [ -f build/assets/musiikki.s3m ] && extra+=(build/assets)
  fi
  "$build/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name/" "$work" "fuzz/corpus/$name" "${extra[@]}" > "$build/$name.log" 2>&1
}
declare -A pids
for name in "${targets[@]}"; do
  echo "== ${name}_fuzz for ${seconds}s"
  run_one "$name" &
  pids[$name]=$!
done
failed=0
for name in "${targets[@]}"; do
  rc=0
  wait "${pids[$name]}" || rc=$?
  echo "== ${name}_fuzz: exit $rc"
  grep -v '^#\|^"\|NEW_FUNC' "$build/$name.log" | tail -n 6
  if [ $rc -ne 0 ]; then
    echo "${name}_fuzz failed; log: $build/$name.log, input in $build/artifacts/$name/" >&2
    grep -A25 'ERROR:' "$build/$name.log" | head -40 >&2 || true
    failed=1
  fi
done
exit $failed
