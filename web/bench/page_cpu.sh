#!/usr/bin/env bash
# The page's processor use in headless Chromium over SECONDS of the show
# (default 30), with a null-sink sound device of its own.
# usage: web/bench/page_cpu.sh SITE_DIR [SECONDS] [PORT] [SETTINGS]
# (SETTINGS: more of the address's settings, "look=pixel")
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
runtime=$(mktemp -d)
chmod 700 "$runtime"
XDG_RUNTIME_DIR=$runtime HOME=$runtime pulseaudio --daemonize=no --exit-idle-time=-1 --use-pid-file=no -n \
  --load="module-null-sink sink_name=beatflash_bench" --load="module-native-protocol-unix auth-anonymous=1" \
  2> /dev/null &
pulse=$!
trap 'kill $pulse 2> /dev/null || true; wait $pulse 2> /dev/null || true; rm -rf "$runtime"' EXIT
for _ in $(seq 100); do
  [ -S "$runtime/pulse/native" ] && break
  sleep 0.1
done
XDG_RUNTIME_DIR=$runtime node "$here/page_cpu.mjs" "$@"
