#!/usr/bin/env bash
# `make run`: the show in a window when there is a display; otherwise a
# headless run of the whole show.
set -euo pipefail
build=${1:-build}
shift || true
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/beatflash" "$@"
fi
echo "No display found: running the show headless (report in $build/report.json)."
exec "$build/beatflash" --headless --report "$build/report.json" "$@"
