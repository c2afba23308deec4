#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, if any are
# missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make pkg-config libsdl2-dev libpng-dev zlib1g-dev libgtest-dev seabios)
# The hall of fame's server: HTTP, its SQLite or PostgreSQL store (libpq),
# JSON and digests; and PostgreSQL itself, which its tests start on their own.
packages+=(libcpp-httplib-dev libsqlite3-dev libpq-dev postgresql nlohmann-json3-dev libssl-dev)
# --fuzz: also Clang with its libFuzzer and sanitizer runtimes, for scripts/fuzz.sh.
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-dev)
fi
# --bench: the X server, window manager, emulator and tools of bench/
# (perf counts the processor time of a process and all its threads).
if [ "${1:-}" = "--bench" ]; then
  packages+=(xvfb openbox xdotool dosbox nasm sox linux-perf)
fi
# --checks: also Clang, the validators of the desktop entry, metainfo and
# manual page, and the Debian packaging tools (debhelper) and checker
# (lintian), for scripts/package.sh and CI's further checks.
if [ "${1:-}" = "--checks" ]; then
  packages+=(clang desktop-file-utils appstream mandoc dpkg-dev debhelper lintian file)
fi
# --web: also Debian's Emscripten, and Node.js, npm and Chromium for the
# browser tests, for scripts/web.sh and scripts/web-test.sh.
if [ "${1:-}" = "--web" ]; then
  packages+=(emscripten chromium python3)
  # A Node.js from elsewhere brings its own npm, which Debian's would conflict with.
  command -v npm >/dev/null || packages+=(npm)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
