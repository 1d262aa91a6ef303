#!/usr/bin/env bash
# Writes the golden replay files (tests/golden/*.txt) again from the current
# build, for a change that is meant to alter the show. Commit them on their
# own, saying why the show changed.
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target test_golden
BEATFLASH_GOLDEN_UPDATE=1 "$build/test_golden"
git -C "$(dirname "$0")/.." diff --stat -- tests/golden
