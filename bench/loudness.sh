#!/usr/bin/env bash
# How loud the game's tunes come out at the default volume: records the tune
# that starts a level through pelkaronde-tune on SDL's disk audio driver and
# measures it with sox, silence at either end left out. Not a test.
#
#   bash bench/loudness.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --bench
[[ -f build/CMakeCache.txt ]] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target pelkaronde-tune >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tune=$(sed -n 's/^const std::string kStartTune = "\(.*\)";/\1/p' game/sounds.cpp)
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/tune.raw" build/pelkaronde-tune "$tune" 2>/dev/null
# The disk driver writes what it was opened with: 48 kHz mono 32-bit float.
sox -t raw -r 48000 -e floating-point -b 32 -c 1 "$work/tune.raw" -n \
  silence 1 0.01 0.1% reverse silence 1 0.01 0.1% reverse stats 2>&1 |
  awk -v tune="$tune" '/RMS lev dB|Pk lev dB/ { printf "%s (%s): %s dBFS\n", $1 " " $2, tune, $4 }'
