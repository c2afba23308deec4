#!/usr/bin/env bash
# What the hall's verdict on a long game costs (not a test): the processor
# time of one verdict on the kept recordings levels-nine-long (9 levels,
# 13.5 minutes) and levels-ten (10 levels, 7.2 minutes), each judged as
# hall::judge judges a recording sent to it, the median of several runs; then
# the instructions of one verdict, counted by callgrind when valgrind is
# there (else by perf stat, start-up and reading included).
#
#   bash bench/verify_cost.sh [RUNS]   (default 15)
#
# Builds pelkaronde-verify-cost in build/ (bench/verify_cost.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
[[ -f build/CMakeCache.txt ]] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target pelkaronde-verify-cost startup_picture >/dev/null
program=build/bench/pelkaronde-verify-cost
recordings=(tests/recordings/levels-nine-long.pkr tests/recordings/levels-ten.pkr)
"$program" --runs "$runs" "${recordings[@]}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for recording in "${recordings[@]}"; do
  if command -v valgrind >/dev/null; then
    valgrind --tool=callgrind --callgrind-out-file="$work/out" --toggle-collect='hall::judge*' \
      "$program" --runs 1 "$recording" >/dev/null 2>"$work/log"
    count=$(sed -n 's/^summary: *//p' "$work/out")
    echo "$recording: $count instructions a verdict (callgrind)"
  elif perf stat -x, -e instructions:u -o "$work/perf" "$program" --runs 1 "$recording" >/dev/null 2>&1; then
    count=$(grep instructions "$work/perf" | cut -d, -f1)
    echo "$recording: $count instructions, a verdict with the program's start (perf stat)"
  else
    echo "$recording: no instruction count (neither valgrind nor perf stat here)"
  fi
done
