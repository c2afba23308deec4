#!/usr/bin/env bash
# Benchmark of the hall of fame past one process (not a test), over
# loopback, on PostgreSQL and on SQLite:
#   - verified games a second with 1, 2 and 3 `pelkaronde-hall verify`
#     processes (one worker each): BENCH_GAMES (300) distinct games are
#     sent to a server that verifies none (`serve --verifiers 0`), then the
#     verifiers are started and timed until the queue is empty;
#   - PostgreSQL stopped for BENCH_AWAY seconds (10) under a load of
#     BENCH_RATE games a second (10) sent to two servers with a verifier
#     each: the games taken, those turned away with 503, whether any game
#     taken was lost, and how long the queue took to drain once it was back.
# PostgreSQL is a server of the benchmark's own (initdb in a scratch folder,
# on a Unix socket there; run as nobody when run as root), stopped at its
# end with everything else it started.
#
#   bash bench/hall_scale.sh
set -euo pipefail
cd "$(dirname "$0")/.."
games=${BENCH_GAMES:-300}
away=${BENCH_AWAY:-10}
rate=${BENCH_RATE:-10}
source bench/hall_postgres.sh

now() { date +%s.%N; }
open_doors=(--sends-per-minute 1000000 --sends-at-once 100000 --queue-share 100000
  --connections-per-address 1000)
# Serves a store; sets $url.
serve() {
  local out="$work/serve-$RANDOM.out"
  "$hall" serve --db "$1" --listen 127.0.0.1:0 "${open_doors[@]}" "${@:2}" \
    >"$out" 2>>"$work/serve.err" &
  pids+=($!)
  for _ in $(seq 300); do
    url=$(grep -o 'http://127.0.0.1:[0-9]*' "$out" || true)
    [[ -n "$url" ]] && return
    sleep 0.1
  done
  echo "the hall did not start:" >&2
  cat "$work/serve.err" >&2
  exit 1
}
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  pids=()
}

recordings=(tests/recordings/levels-ten.play tests/recordings/window-end.play
  tests/recordings/page-mouse.play tests/recordings/controller-pad.play)

declare -A rates
for backend in postgresql sqlite; do
  for verifiers in 1 2 3; do
    if [[ $backend == postgresql ]]; then
      store=$(database "scale_$verifiers")
    else
      store="$work/scale-$verifiers.sqlite"
    fi
    serve "$store" --verifiers 0
    python3 bench/hall_load.py fill "$url" "$games" "${recordings[@]}"
    begun=$(now)
    for _ in $(seq "$verifiers"); do
      "$hall" verify --db "$store" --workers 1 >/dev/null 2>>"$work/verify.err" &
      pids+=($!)
    done
    python3 bench/hall_load.py drain "$url" >/dev/null
    rates[$backend,$verifiers]=$(python3 -c "print(f'{$games / ($(now) - $begun):.1f}')")
    stop_all
  done
done
echo "Verified games a second ($games games, $(nproc) processors):"
printf '  %-12s %12s %12s %12s\n' "store" "1 verifier" "2 verifiers" "3 verifiers"
for backend in postgresql sqlite; do
  printf '  %-12s %12s %12s %12s\n' "$backend" "${rates[$backend,1]}" "${rates[$backend,2]}" \
    "${rates[$backend,3]}"
done

echo "PostgreSQL stopped for $away s under a load of $rate games a second:"
store=$(database outage)
serve "$store" --verifiers 1
first=$url
serve "$store" --verifiers 1
second=$url
python3 bench/hall_load.py steady "$first" "$rate" $((away + 10)) "$work/ids1" "${recordings[@]}" &
load1=$!
python3 bench/hall_load.py steady "$second" "$rate" $((away + 10)) "$work/ids2" "${recordings[@]}" &
load2=$!
sleep 5
pg -m fast stop
sleep "$away"
pg_start
back=$(now)
wait "$load1" "$load2"
python3 bench/hall_load.py drain "$first" "$second" >/dev/null
drained=$(python3 -c "print($(now) - $back)")
cat "$work/ids1" "$work/ids2" | grep . >"$work/ids"
echo "  games taken and lost: $(python3 bench/hall_load.py lost "$first" "$work/ids") of" \
  "$(wc -l <"$work/ids")"
printf '  the queue drained %.1f s after PostgreSQL was back (the load went on 5 s of it)\n' \
  "$drained"
stop_all
