#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the show need.
# Does nothing when they are all present; uses sudo when not run as root.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libpng-dev libsoxr-dev zlib1g-dev nlohmann-json3-dev libcli11-dev
  console-data
  ffmpeg sox xvfb xauth
  emscripten nodejs chromium
  debhelper lintian
  # the page's site folder and its tests (tests/web/run.sh takes
  # puppeteer-core from npm)
  brotli imagemagick firefox-esr pulseaudio
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done
# A Node.js that carries its own npm conflicts with Debian's npm package.
command -v npm > /dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
