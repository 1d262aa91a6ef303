#!/usr/bin/env bash
# What one visit of the page loads from its site folder, compressed and not
# (the goal: at most 300 KB with brotli). Needs `make web` first.
#   bench/page_weight.sh [BUILD]   (the web build is build-web beside it)
set -euo pipefail
site=${WEB_BUILD:-build-web}/site
if [ ! -d "$site" ]; then
  echo "page weight: no $site (run make web first)"
  exit 0
fi
for suffix in .br .gz ""; do
  total=0
  for f in index.html index.js index.wasm beatflash.png manifest.webmanifest sw.js; do
    total=$((total + $(stat -c %s "$site/$f$suffix")))
  done
  printf 'page weight%s: %d KB\n' "${suffix:+ ($suffix)}" $((total / 1024))
done
