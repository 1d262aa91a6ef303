#!/usr/bin/env bash
# Each part's host time, the formula stretch and the seek to the end.
set -euo pipefail
build=${1:-build}
"$build/show_timing" "${RUNS:-5}"
