#!/usr/bin/env bash
# Builds the Debian package out of the working tree: the tree's files (those
# git tracks or would track, uncommitted changes included) are copied to
# OUT/beatflash-VERSION/ and dpkg-buildpackage builds there, so the
# repository itself gets no debian/ build files and no build folder of its
# own. The test suite is not run (nocheck). The packages land in OUT.
#   build-deb.sh OUT     (JOBS: parallel compile jobs, default all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: build-deb.sh OUT}
version=$(dpkg-parsechangelog -S Version)
project=$(sed -n 's/^project(beatflash VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
if [ "$version" != "$project" ]; then
  echo "build-deb: debian/changelog says $version, CMakeLists.txt says $project" >&2
  exit 1
fi
tree="$out/beatflash-$version"
rm -rf "$tree"
mkdir -p "$tree"
rm -f "$out"/beatflash_"$version"_* "$out"/beatflash-dbgsym_"$version"_*
# The files git tracks or would track; outside a git checkout, every file
# but the build folders.
tree_files() {
  if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done
  else
    find . \( -path './build*' -o -path ./.git \) -prune -o -type f -printf '%P\0'
  fi
}
tree_files | tar --null -T - -cf - | tar -xf - -C "$tree"
(cd "$tree" && DEB_BUILD_OPTIONS="nocheck parallel=${JOBS:-$(nproc)} ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b -Pnocheck)
rm -rf "$tree"
ls "$out"/beatflash_"$version"_*.deb
