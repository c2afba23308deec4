#!/usr/bin/env bash
# Sets up and builds the hall of fame's server and the game's page, then
# serves them: the board at http://127.0.0.1:8080/, the page at /play/, the
# store in SQLite (build/hall.sqlite, as the build folder keeps every
# file). Options are pelkaronde-hall serve's (--listen, --db, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/configure.sh
cmake --build build -j"$(nproc)" --target pelkaronde-hall
# The page, built once (scripts/web.sh rebuilds it).
[ -f build-web/index.html ] || bash scripts/web.sh
exec build/pelkaronde-hall serve --site build-web "$@"
