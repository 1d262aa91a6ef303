#!/usr/bin/env bash
# The inside view's own cost a frame, against a headless show without it.
set -euo pipefail
build=${1:-build}
"$build/inside_view_cost" "${RUNS:-3}"
