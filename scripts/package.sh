#!/usr/bin/env bash
# Builds the Debian packages as Debian does: `dpkg-buildpackage -b` with the
# rules of debian/ (debhelper, the CMake build in the Debian games layout,
# the distribution's flags and hardening). The source is copied into
# build-package/src first, so that the packages and their .changes land in
# build-package/ and the source tree stays clean. Further CMake options may
# follow, as CI's -DPELKARONDE_WERROR=ON. Prints the path of the hall of
# fame's package (pelkaronde-hall), then the game's (pelkaronde) last.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --checks >&2
out=$PWD/build-package
rm -rf "$out"
mkdir -p "$out/src"
# The tracked and new files of the tree as they stand; no build folder.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$out/src"
else
  tar --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$out/src"
fi
(cd "$out/src" &&
  DEB_CONFIGURE_EXTRA_FLAGS="$*" DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
    dpkg-buildpackage -b -us -uc >&2)
ls "$out"/pelkaronde-hall_*.deb
ls "$out"/pelkaronde_*.deb
