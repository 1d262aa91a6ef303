#!/usr/bin/env bash
# What one visit of the page loads from its site folder, file by file and
# in all, as it is and in its .gz and .br copies (the goal: at most 300 KB
# with brotli). Needs `make web` first.
#   bench/page_weight.sh [BUILD]   (the web build is build-web beside it)
set -euo pipefail
site=${WEB_BUILD:-build-web}/site
if [ ! -d "$site" ]; then
  echo "page weight: no $site (run make web first)"
  exit 0
fi
# The page, its script and program, its icon, its manifest and its worker.
files="index.html index.js index.wasm beatflash.png manifest.webmanifest sw.js"
printf '%-22s %10s %10s %10s\n' "page weight, bytes" raw gzip brotli
raw=0 gz=0 br=0
for f in $files; do
  r=$(stat -c %s "$site/$f") g=$(stat -c %s "$site/$f.gz") b=$(stat -c %s "$site/$f.br")
  printf '%-22s %10d %10d %10d\n' "$f" "$r" "$g" "$b"
  raw=$((raw + r)) gz=$((gz + g)) br=$((br + b))
done
printf '%-22s %10d %10d %10d\n' "a visit" "$raw" "$gz" "$br"
# (Rounded as the site test and make_site.py round.)
printf 'page weight (.br): %d KB\npage weight (.gz): %d KB\npage weight: %d KB\n' $(((br + 512) / 1024)) $(((gz + 512) / 1024)) $(((raw + 512) / 1024))
