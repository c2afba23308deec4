#!/usr/bin/env bash
# Builds the Debian package in build-package/: a Release build in the Debian
# games layout (programs in /usr/games, data in /usr/share/games/pelkaronde),
# without the tests, then `cpack -G DEB`. Further CMake options may follow,
# as CI's -DPELKARONDE_WERROR=ON. Prints the package's path last.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --checks >&2
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DPELKARONDE_INSTALL_BINDIR=games \
  -DPELKARONDE_INSTALL_DATADIR=share/games/pelkaronde \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "$@" >&2
cmake --build build-package -j"$(nproc)" >&2
(cd build-package && cpack -G DEB >&2)
ls "$PWD"/build-package/pelkaronde_*.deb
