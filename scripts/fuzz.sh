#!/usr/bin/env bash
# Builds the fuzz targets with Clang's libFuzzer, ASan and UBSan in
# build-fuzz/, then runs each target for SECONDS (two at a time). Every input
# that makes a target fail is written to fuzz/regressions/TARGET/, where the
# tests of every build replay it once it is committed.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]    (default: 60, all targets)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(text_files picture music play_script compact_recording recording_link file_names
  whole_game)

bash scripts/setup.sh --fuzz
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DPELKARONDE_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

# Real files of the game as further seeds.
declare -A real=([text_files]=data/PELKAR.HLP [picture]=data/PELKAR.SCR)
# A whole game runs slowly: its inputs may be long from the start, for games
# of many actions, instead of growing as the executions add up.
declare -A extra=([whole_game]=-len_control=0)

run_one() {
  local target=$1 corpus=build-fuzz/corpus/$1 log=build-fuzz/logs/$1.log
  mkdir -p "$corpus" build-fuzz/logs "fuzz/regressions/$target"
  local options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1
                 -artifact_prefix="fuzz/regressions/$target/")
  [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
  [ -n "${real[$target]:-}" ] && options+=(-seed_inputs="${real[$target]}")
  [ -n "${extra[$target]:-}" ] && options+=("${extra[$target]}")
  if "build-fuzz/fuzz/fuzz_$target" "${options[@]}" "$corpus" "fuzz/seeds/$target" >"$log" 2>&1; then
    echo "$target: no finding; $(grep -E '^stat::number_of_executed_units' "$log")"
  else
    echo "$target: FAILED, see $log and fuzz/regressions/$target/"
    return 1
  fi
}

status=0
for ((i = 0; i < ${#targets[@]}; i += 2)); do
  pids=()
  for target in "${targets[@]:i:2}"; do
    run_one "$target" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
done
# An empty folder of findings is not kept.
rmdir fuzz/regressions/* fuzz/regressions 2>/dev/null || true
exit $status
