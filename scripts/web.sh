#!/usr/bin/env bash
# Builds the game for web browsers into build-web/: our page index.html,
# pelkaronde.js, pelkaronde.wasm and the packed data files pelkaronde.data.
# Installs what it needs with apt-get (Debian's emscripten) if missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --web
# Debian's emcc finds its JavaScript modules (acorn) only with this.
export NODE_PATH=/usr/share/nodejs
# PELKARONDE_WERROR=ON (as CI sets it): warnings are errors.
emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DPELKARONDE_WERROR="${PELKARONDE_WERROR:-OFF}" -DPELKARONDE_WEB_OUTPUT="$PWD/build-web" >/dev/null
cmake --build build-wasm -j"$(nproc)" --target pelkaronde-web
echo
echo "Built build-web/ (bytes as served, and compressed with gzip -9):"
for f in build-web/index.html build-web/pelkaronde.js build-web/pelkaronde.wasm build-web/pelkaronde.data; do
  printf '  %-28s %8d %8d\n' "$f" "$(stat -c %s "$f")" "$(gzip -9 -c "$f" | wc -c)"
done
echo
echo "To play, serve it and open http://127.0.0.1:8000/ in a browser:"
echo "  python3 -m http.server -b 127.0.0.1 -d build-web"
