#!/usr/bin/env bash
# make test-web: the site folder's files, then the page in Chromium and in
# Firefox ESR, each once with a sound device (the null sink of a pulseaudio
# started here, in a runtime folder of its own) and once without one.
# usage: tests/web/run.sh SITE_DIR NATIVE_BINARY [PAGE_PNG]
# BEATFLASH_WEB_PORT: the first of the sixteen TCP ports the runs may use (9250);
# BEATFLASH_WEB_ENGINES: the browsers, "chromium firefox" unless given.
set -euo pipefail
site=$(realpath "$1")
native=$(realpath "$2")
page_png=${3:+$(realpath "$3")}
here=$(cd "$(dirname "$0")" && pwd)
port=${BEATFLASH_WEB_PORT:-9250}

# puppeteer-core at the version package-lock.json pins, from npm.
if [ ! -f "$here/node_modules/.package-lock.json" ] || [ "$here/package-lock.json" -nt "$here/node_modules/.package-lock.json" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi

node "$here/site_test.mjs" "$site" "$native"

with_sound=$(mktemp -d)
without_sound=$(mktemp -d)
chmod 700 "$with_sound" "$without_sound"
XDG_RUNTIME_DIR=$with_sound HOME=$with_sound pulseaudio --daemonize=no --exit-idle-time=-1 --use-pid-file=no -n \
  --load="module-null-sink sink_name=beatflash_test" --load="module-native-protocol-unix auth-anonymous=1" \
  2> "$with_sound/pulseaudio.log" &
pulse=$!
cleanup() {
  kill "$pulse" 2> /dev/null || true
  wait "$pulse" 2> /dev/null || true
  rm -rf "$with_sound" "$without_sound"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -S "$with_sound/pulse/native" ] && break
  sleep 0.1
done
if [ ! -S "$with_sound/pulse/native" ]; then
  echo "pulseaudio did not start:" >&2
  cat "$with_sound/pulseaudio.log" >&2
  exit 1
fi

failed=0
run=0
for engine in ${BEATFLASH_WEB_ENGINES:-chromium firefox}; do
  for sound in device none; do
    runtime=$with_sound
    [ "$sound" = none ] && runtime=$without_sound
    picture=
    [ "$engine-$sound" = chromium-device ] && picture=$page_png
    # Each run its own ports: a browser just closed may still hold its own.
    # A browser that stopped answering a command (exit 3, not a failed
    # check) gets one more run, and the log keeps both.
    for attempt in 1 2; do
      status=0
      XDG_RUNTIME_DIR=$runtime BEATFLASH_WEB_PORT=$((port + 2 * run)) \
        node "$here/page_test.mjs" "$site" "$native" "$engine" "$sound" $picture || status=$?
      run=$((run + 1))
      [ "$status" -eq 3 ] && [ "$attempt" -eq 1 ] && { echo "$engine-$sound: the browser stopped answering; once more"; continue; }
      break
    done
    [ "$status" -eq 0 ] || failed=1
  done
done
exit $failed
