#!/usr/bin/env bash
# The browser tests: builds the page (scripts/web.sh), installs the test's
# npm packages (puppeteer-core, as pinned by its package-lock.json), and
# plays the page in headless Chromium against the simulation of the native
# build (build/pelkaronde-script, made by scripts/test.sh or here), and with
# the hall of fame's server (build/pelkaronde-hall) serving it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web.sh
if [ ! -x build/pelkaronde-script ] || [ ! -x build/pelkaronde-hall ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" --target pelkaronde-script pelkaronde-hall
fi
npm ci --prefix host/web/test --no-audit --no-fund --loglevel=error
node --test --test-concurrency=1 host/web/test/browser_test.mjs host/web/test/phone_test.mjs \
  host/web/test/recording_test.mjs host/web/test/controller_test.mjs host/web/test/bounds_test.mjs \
  host/web/test/link_test.mjs host/web/test/hall_test.mjs
