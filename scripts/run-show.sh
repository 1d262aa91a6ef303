#!/usr/bin/env bash
# `make run`: the show in a window with sound when there is a display;
# otherwise the whole show recorded into a video, $build/beatflash.mp4.
set -euo pipefail
build=${1:-build}
shift || true
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/beatflash" "$@"
fi
video="$build/beatflash.mp4"
echo "No display found: recording the show into $video (Ctrl+C ends it early; the video keeps what was shown)."
"$build/beatflash" --record "$video" "$@"
echo "Done: play it with any video player, e.g. ffplay $video"
