#!/usr/bin/env bash
# `make run`: the show in a window with sound when there is a display;
# otherwise the whole show recorded into a video, $build/beatflash.mp4.
set -euo pipefail
build=${1:-build}
shift || true
video="$build/beatflash.mp4"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  errors=$(mktemp)
  trap 'rm -f "$errors"' EXIT
  status=0
  "$build/beatflash" "$@" 2> >(tee "$errors" >&2) || status=$?
  wait  # for tee to pass on the last line
  if [ "$status" -eq 2 ] && grep -q "cannot open the display\|cannot open a .* window\|asks for a .* window" "$errors"; then
    echo "No window could be opened. To record the show into a video instead:" >&2
    echo "  DISPLAY= WAYLAND_DISPLAY= make run     (writes $video)" >&2
    echo "  $build/beatflash --record show.mp4" >&2
  fi
  exit "$status"
fi
echo "No display found: recording the show into $video (Ctrl+C ends it early; the video keeps what was shown)."
"$build/beatflash" --record "$video" "$@"
echo "Done: play it with any video player, e.g. ffplay $video"
