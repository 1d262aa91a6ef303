#!/usr/bin/env bash
# The show's speed as WebAssembly under node in the build variants the page
# could use: exception mode x Asyncify. Prints one line per variant with
# the .wasm size. usage: web/bench/measure.sh [SHOW_SECONDS] (default 60)
set -uo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
export NODE_PATH=/usr/share/nodejs
# The web build's configuration asks for the native build (make web).
native=$(pwd)/${BUILD:-build}
for exceptions in -fexceptions -fwasm-exceptions; do
  dir=build-web-bench${exceptions}
  emcmake cmake -S web -B "$dir" -G Ninja -DBEATFLASH_NATIVE="$native" -DWEB_EXCEPTIONS="$exceptions" > /dev/null
  for link in "" "-sASYNCIFY"; do
    cmake -S web -B "$dir" -DBENCH_LINK="$link" > /dev/null
    name="$exceptions ${link:-(no Asyncify)}"
    if ! cmake --build "$dir" --target show_speed -j "${JOBS:-2}" > "$dir/build.log" 2>&1; then
      echo "$name: does not build ($(grep -m1 -iE 'error|abort' "$dir/build.log" | cut -c1-100))"
      continue
    fi
    size=$(stat -c %s "$dir/show_speed.wasm")
    echo "$name: $(node --no-experimental-fetch "$dir/show_speed.js" "$seconds"); wasm $((size / 1024)) KB"
  done
done
