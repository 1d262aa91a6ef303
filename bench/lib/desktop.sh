# shellcheck shell=bash
# Sourced by the window benchmarks: a desktop without a GPU to run the
# window on. Xvfb (on $BENCH_DISPLAY, or a free display number), openbox
# when installed, and sound through a PulseAudio null sink (or SDL's disk
# audio, which plays in real time too). Sets DISPLAY, XDG_RUNTIME_DIR,
# $work (a scratch folder, removed on exit) and $sound (what plays it).
if ! command -v Xvfb > /dev/null; then
  echo "$(basename "$0"): Xvfb is not installed; skipped"
  exit 0
fi
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if [ -n "${BENCH_DISPLAY:-}" ]; then
  Xvfb "$BENCH_DISPLAY" -screen 0 1280x1024x24 -nolisten tcp 2> "$work/xvfb.log" &
  pids+=($!)
  echo "${BENCH_DISPLAY#:}" > "$work/display"
  sleep 1
else
  # A free display number, from Xvfb itself.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
fi
DISPLAY=":$(cat "$work/display")"
export DISPLAY
if command -v openbox > /dev/null; then
  openbox > /dev/null 2>&1 &
  pids+=($!)
fi
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export sound="pulseaudio null sink"
if command -v pulseaudio > /dev/null; then
  HOME="$work" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --load="module-null-sink sink_name=bench" --load=module-native-protocol-unix > /dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && break; sleep 0.1; done
else
  export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
  sound="SDL disk audio"
fi
sleep 0.5

# Sets $window to the id of beatflash's window once it is open (empty after
# ten seconds without one) and activates it for the keys xdotool sends.
find_window() {
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --class beatflash 2> /dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  if [ -n "$window" ]; then xdotool windowactivate --sync "$window" 2> /dev/null || true; fi
}
