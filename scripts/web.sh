#!/usr/bin/env bash
# Builds the game for web browsers into build-web/: our page index.html with
# its script, style, manifest, icons and service worker, pelkaronde.js,
# pelkaronde.wasm and the packed data files pelkaronde.data.
# Installs what it needs with apt-get (Debian's emscripten) if missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --web
# The page's icons are drawn by the native build's draw-icon (build/).
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELKARONDE_WERROR="${PELKARONDE_WERROR:-OFF}" >/dev/null
fi
cmake --build build -j"$(nproc)" --target draw-icon
# Debian's emcc finds its JavaScript modules (acorn) only with this.
export NODE_PATH=/usr/share/nodejs
# PELKARONDE_WERROR=ON (as CI sets it): warnings are errors.
emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DPELKARONDE_WERROR="${PELKARONDE_WERROR:-OFF}" -DPELKARONDE_WEB_OUTPUT="$PWD/build-web" \
  -DPELKARONDE_DRAW_ICON="$PWD/build/data/icon/draw-icon" >/dev/null
cmake --build build-wasm -j"$(nproc)" --target pelkaronde-web
echo
echo "Built build-web/ (bytes as served, and compressed with gzip -9):"
total=0
for f in build-web/*; do
  [ -f "$f" ] || continue
  zipped=$(gzip -9 -c "$f" | wc -c)
  total=$((total + zipped))
  printf '  %-34s %8d %8d\n' "$f" "$(stat -c %s "$f")" "$zipped"
done
printf '  %-34s %8s %8d\n' "all" "" "$total"
# What a player downloads stays under this, gzipped (272 KiB; 265 kB with
# the strip that follows the screen and the screen's words, and recordings
# that name what made them, carry the game's checks and keep the pointer's
# moves the game tells apart; 274 kB with links and Share, which link the
# compact form's writer). The C++ standard library's streams (<sstream>,
# <fstream>, <iostream>) and <regex> each add about 50 to 60 kB to
# pelkaronde.wasm: the page's program links neither, and one of them would
# pass this at once.
budget=278528
if [ "$total" -gt "$budget" ]; then
  echo "scripts/web.sh: the page's files are $total bytes gzipped, over the $budget allowed" >&2
  exit 1
fi
echo
echo "To play, serve it and open http://127.0.0.1:8000/ in a browser:"
echo "  python3 -m http.server -b 127.0.0.1 -d build-web"
