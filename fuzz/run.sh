#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 60)
# on its seed corpus; a crash, leak or timeout fails the run.
set -euo pipefail
seconds=${1:-60}
build=${BUILD_FUZZ:-build-fuzz}
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DBEATFLASH_FUZZ=ON -DBEATFLASH_WINDOW=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j "$(nproc)" --target $(cd fuzz && ls *_fuzz.cpp | sed 's/\.cpp$//')
for src in fuzz/*_fuzz.cpp; do
  name=$(basename "$src" .cpp)
  corpus_seed="fuzz/corpus/${name%_fuzz}"
  work="$build/corpus/${name%_fuzz}"
  mkdir -p "$work"
  echo "== $name for ${seconds}s"
  "$build/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    "$work" "$corpus_seed" 2>&1 | tail -n 12
done
