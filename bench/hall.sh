#!/usr/bin/env bash
# Benchmark of the hall of fame (not a test), over loopback with SQLite:
#   - the processor time of verifying kept real games (`pelkaronde-hall
#     judge`, as the server runs it for each game);
#   - games sent at BENCH_RATE a second (20) for BENCH_SECONDS (60), each
#     timed from its sending to its verdict, as a sender sees it;
#   - the board of BENCH_ENTRIES games (100 000) asked for at random pages,
#     as a page and as JSON.
# Everything it starts is stopped at its end; the stores are in a scratch
# folder. The sends raise the hall's per-address limits (one address sends
# them all).
#
#   bash bench/hall.sh
set -euo pipefail
cd "$(dirname "$0")/.."
rate=${BENCH_RATE:-20}
seconds=${BENCH_SECONDS:-60}
entries=${BENCH_ENTRIES:-100000}
bash scripts/setup.sh
[[ -f build/CMakeCache.txt ]] || bash scripts/configure.sh
cmake --build build -j"$(nproc)" --target pelkaronde-hall >/dev/null
hall=build/pelkaronde-hall
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Serves a store; sets $url.
serve() {
  "$hall" serve --db "$1" --listen 127.0.0.1:0 --sends-per-minute 1000000 \
    --sends-at-once 100000 --queue-share 100000 --connections-per-address 1000 \
    >"$work/serve.out" 2>"$work/serve.err" &
  pids+=($!)
  for _ in $(seq 100); do
    url=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/serve.out" || true)
    [[ -n "$url" ]] && return
    sleep 0.1
  done
  echo "the hall did not start:" >&2
  cat "$work/serve.err" >&2
  exit 1
}

recordings=(tests/recordings/levels-ten.play tests/recordings/window-end.play
  tests/recordings/page-mouse.play tests/recordings/controller-pad.play)
for r in tests/recordings/levels-nine*.play; do [[ -f "$r" ]] && recordings=("$r" "${recordings[@]}"); done
echo "Verifying a game (processor time of pelkaronde-hall judge):"
for r in "${recordings[@]}"; do python3 bench/hall_load.py verify "$hall" "$r" 15; done

echo "Sending $rate games a second for $seconds s:"
serve "$work/sends.sqlite"
python3 bench/hall_load.py sends "$url" "$rate" "$seconds" "${recordings[@]}"
curl -s --noproxy '*' "$url/metrics" | grep -E '^pelkaronde_hall_(verify_seconds|verdict_wait_seconds)_(sum|count)'

echo "The board of $entries games:"
serve "$work/board.sqlite"
kill "${pids[-1]}"; wait "${pids[-1]}" 2>/dev/null || true
python3 bench/hall_load.py seed "$work/board.sqlite" "$entries"
serve "$work/board.sqlite"
python3 bench/hall_load.py board "$url" 2000
