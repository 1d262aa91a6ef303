#!/usr/bin/env bash
# Checks the Debian package that `make deb` built in DIR: lintian finds no
# error, the package declares what the program needs at run time, holds
# exactly the files it should, and its stripped program runs the show.
#   check-deb.sh DIR
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:?usage: check-deb.sh DIR}
version=$(sed -n 's/^project(beatflash VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
deb=$(ls "$dir"/beatflash_"$version"_*.deb)
fail() { echo "check-deb: $*" >&2; exit 1; }

lintian --fail-on error --info "$dir"/beatflash_"$version"_*.changes

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in console-data libc6 libstdc++6 libsdl2-2.0-0 libsoxr0 libpng16-16 zlib1g; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = "ffmpeg" ] || fail "Recommends is not ffmpeg"

files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
expected="./usr/games/beatflash
./usr/share/applications/beatflash.desktop
./usr/share/doc/beatflash/README.md.gz
./usr/share/doc/beatflash/changelog.gz
./usr/share/doc/beatflash/copyright
./usr/share/icons/hicolor/256x256/apps/beatflash.png
./usr/share/man/man6/beatflash.6.gz"
[ "$files" = "$expected" ] || fail "the files are not the expected ones:"$'\n'"$files"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
program="$unpacked/usr/games/beatflash"
readelf -S -W "$program" | grep -q ' \.symtab ' && fail "the program is not stripped"
"$program" --version | grep -qx "beatflash $version (commit .*)" || fail "--version does not say $version"
"$program" --headless --quiet --clock 12:00:00 --until 2 --wav "$unpacked/show.wav"
[ "$(stat -c %s "$unpacked/show.wav")" -gt 100000 ] || fail "the headless run wrote no sound"
echo "check-deb: $deb is complete ($(dpkg-deb -f "$deb" Installed-Size) KB installed)"
