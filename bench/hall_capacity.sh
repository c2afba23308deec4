#!/usr/bin/env bash
# What one PostgreSQL holds and serves for the hall of fame (not a test),
# over loopback, for a board of each of BENCH_ENTRIES games (a list,
# default 100000), seeded as verified games each holding the recording
# tests/recordings/levels-ten.pkr:
#   - the bytes on disk a game takes: the games table with its indexes,
#     the indexes alone and the recording stored, each over the rows;
#   - how long a `serve --verifiers 0` takes to answer (it loads the whole
#     board first), and its resident memory then and at the end;
#   - p50 and p99 of BENCH_REQUESTS (2000) board pages of 50 at random as
#     JSON, then of as many games asked for at random among theirs;
#   - games taken a second, none verified, by one server, then by two on
#     the database, sent as fast as they are taken for BENCH_SECONDS (20)
#     over BENCH_CONNECTIONS (8) connections at once, each game from a
#     loopback address of its own, as from many players, each flood from
#     no game waiting (with the share of the machine's processor time left
#     idle meanwhile: the sender and PostgreSQL run here too).
# Then the processor time of verifying each kept recording (the median of
# BENCH_RUNS, 15), and so the games a verifier process verifies in a day.
# PostgreSQL is a server of the benchmark's own, with its defaults (initdb
# in a scratch folder, on a Unix socket there; run as nobody when run as
# root), stopped at its end with everything else it started.
#
#   bash bench/hall_capacity.sh
#   BENCH_ENTRIES="100000 1000000" bash bench/hall_capacity.sh
set -euo pipefail
cd "$(dirname "$0")/.."
entries_list=${BENCH_ENTRIES:-100000}
requests=${BENCH_REQUESTS:-2000}
seconds=${BENCH_SECONDS:-20}
connections=${BENCH_CONNECTIONS:-8}
runs=${BENCH_RUNS:-15}
source bench/hall_postgres.sh
sql() { psql -qAt -d "$1" -c "$2"; }

now() { date +%s.%N; }
since() { python3 -c "print(f'{$(now) - $1:.${2:-1}f}')"; }
# Each game sent comes from an address of its own, so connections at once
# per address stay as served (and with them the server's threads, and so
# its memory).
open_doors=(--sends-per-minute 1000000 --sends-at-once 100000 --queue-share 100000)
# Serves a store, not verifying, and waits until it answers (however long
# its board takes to load); sets $url and $pid.
serve() {
  local out="$work/serve-$RANDOM.out"
  : >"$out"
  "$hall" serve --db "$1" --listen 127.0.0.1:0 --verifiers 0 "${open_doors[@]}" \
    >"$out" 2>>"$work/serve.err" &
  pid=$!
  pids+=("$pid")
  url=
  while kill -0 "$pid" 2>/dev/null; do
    url=$(grep -o 'http://127.0.0.1:[0-9]*' "$out" || true)
    [[ -n "$url" ]] && curl -sf --noproxy '*' "$url/healthz" >/dev/null && return
    sleep 0.05
  done
  echo "the hall did not start:" >&2
  cat "$work/serve.err" >&2
  exit 1
}
stop_all() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  pids=()
}
rss() { awk -v k="$2:" '$1 == k { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }

recordings=(tests/recordings/levels-ten.play tests/recordings/window-end.play
  tests/recordings/page-mouse.play tests/recordings/controller-pad.play)
seeded=tests/recordings/levels-ten.pkr

stored=() served=() asked=()
for entries in $entries_list; do
  echo "A board of $entries games (load $(cut -d' ' -f1-3 /proc/loadavg)):"
  store=$(database "board_$entries")
  serve "$store"
  stop_all
  begun=$(now)
  python3 bench/hall_load.py seed "$store" "$entries" "$seeded"
  seed_s=$(since "$begun")
  echo "  seeded in $seed_s s"
  read -r per_game per_index per_recording < <(sql "$store" "SELECT
      round(pg_total_relation_size('games') / count(*)::numeric),
      round(pg_indexes_size('games') / count(*)::numeric),
      round(avg(octet_length(bytes))) FROM games" | tr '|' ' ')
  stored+=("$(printf '%10s %8s %12s %10s %14s' "$entries" "$seed_s" "$per_game" "$per_index" \
    "$per_recording")")

  begun=$(now)
  serve "$store"
  start_s=$(since "$begun" 2)
  first=$url first_pid=$pid
  rss_up=$(rss "$pid" VmRSS)
  echo "  answering after $start_s s, $rss_up MB resident"
  times=$(python3 bench/hall_load.py lookups "$url" "$requests")
  read -r _ board_p50 board_p99 _ game_p50 game_p99 <<<"${times//$'\n'/ }"
  asked+=("$(printf '%10s %10s %10s %10s %10s' "$entries" "$board_p50" "$board_p99" "$game_p50" \
    "$game_p99")")

  taken=$(python3 bench/hall_load.py flood "$first" "$seconds" "$connections" "${recordings[@]}")
  read -r one one_idle one_other <<<"$taken"
  echo "  one server: $one games taken a second, processors $one_idle% idle ($one_other)"
  # The games of the first flood are let go, so that the second also begins
  # with none waiting: the hall's queries of the games waiting slow down as
  # they grow, while the statistics the seed left say there are none.
  psql -qAt -d "$store" -c "DELETE FROM games WHERE state < 2" -c "VACUUM ANALYZE games" \
    >/dev/null
  begun=$(now)
  serve "$store"
  echo "  a second server answering after $(since "$begun" 2) s"
  taken=$(python3 bench/hall_load.py flood "$first,$url" "$seconds" "$connections" \
    "${recordings[@]}")
  read -r two two_idle two_other <<<"$taken"
  echo "  two servers: $two games taken a second, processors $two_idle% idle ($two_other)"
  served+=("$(printf '%10s %8s %8s %8s %8s %10s %6s %10s %6s' "$entries" "$start_s" "$rss_up" \
    "$(rss "$first_pid" VmRSS)" "$(rss "$first_pid" VmHWM)" "$one" "$one_idle" "$two" \
    "$two_idle")")
  stop_all
  psql -q -h "$work" -U hall -d postgres -c "DROP DATABASE board_$entries" >/dev/null
done

echo "Verifying a game (processor time of pelkaronde-hall judge, median of $runs):"
verified=()
for r in tests/recordings/*.pkr; do
  line=$(python3 bench/hall_load.py verify "$hall" "$r" "$runs")
  echo "$line"
  ms=$(sed -n 's/.* median \([0-9.]*\) ms.*/\1/p' <<<"$line")
  verified+=("$(printf '%-22s %10s %14.0f' "$(basename "$r")" "$ms" \
    "$(python3 -c "print(86400000 / $ms)")")")
done

echo
echo "On disk ($(basename "$seeded"), $(stat -c %s "$seeded") bytes, the recording of each game):"
printf '%10s %8s %12s %10s %14s\n' "games" "seed s" "bytes/game" "of indexes" "recording/game"
printf '%s\n' "${stored[@]}"
echo "A server (--verifiers 0): start, memory in MB, games taken a second ($connections" \
  "connections, $seconds s):"
printf '%10s %8s %8s %8s %8s %10s %6s %10s %6s\n' "games" "start s" "RSS up" "RSS end" "peak" \
  "1 server" "idle %" "2 servers" "idle %"
printf '%s\n' "${served[@]}"
echo "Latency in ms of $requests requests each:"
printf '%10s %10s %10s %10s %10s\n' "games" "board p50" "board p99" "game p50" "game p99"
printf '%s\n' "${asked[@]}"
echo "A verifier process (one worker):"
printf '%-22s %10s %14s\n' "recording" "median ms" "games a day"
printf '%s\n' "${verified[@]}"
echo "$(nproc) processors; load $(cut -d' ' -f1-3 /proc/loadavg)"
