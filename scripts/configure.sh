#!/usr/bin/env bash
# Configures build/ as both README commands use it (play.sh and test.sh), so
# that the second reuses what the first compiled. Warnings are errors, as in
# CI; PELKARONDE_WERROR=OFF in the environment lets a newer compiler's new
# warning pass.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELKARONDE_WERROR="${PELKARONDE_WERROR:-ON}" >/dev/null
