#!/usr/bin/env bash
# Benchmark of the window (not a test): how much processor time and memory
# the game takes at a prompt and in play, beside an emulator of the PC
# running a small DOS program that waits on the BIOS tick, as games of its
# time did. Both run on the same X display, one after the other, for the
# same time; the script prints both and their ratio, and for each thread
# its share of a core and how often it woke up (its context switches).
#
#   bash bench/window.sh [DISPLAY_NUMBER]   (default 99)
#
# Then, in the same run, the page's figures at a prompt and in play (the
# processor time of Chromium's renderer), when the page can be built here.
#
# The game plays its sound on SDL's dummy audio driver, which asks for
# blocks at the pace of a sound card (BENCH_AUDIO=disk, or none for no sound
# at all, chooses otherwise).
#
# An X server already on that display is used as it is; otherwise the script
# starts Xvfb there, with openbox as the window manager, and stops it after.
# Installs what it needs (scripts/setup.sh --bench) and builds the game in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
display=":${1:-99}"
seconds=${BENCH_SECONDS:-12}
game=build/pelkaronde
bash scripts/setup.sh --bench
[[ -f build/CMakeCache.txt ]] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target pelkaronde >/dev/null

source bench/x_session.sh

# Per thread: id, name, processor time so far in nanoseconds (what the
# scheduler gave it) and context switches (each a wake-up, or a preemption).
threads() {
  local task
  for task in /proc/"$1"/task/*; do
    [[ -r $task/schedstat ]] || continue
    printf '%s %s %s %s\n' "${task##*/}" "$(tr ' ' '_' <"$task/comm")" \
      "$(awk '{ print $1 }' "$task/schedstat" 2>/dev/null)" \
      "$(awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n }' "$task/status" 2>/dev/null)"
  done
}
field() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }

# measure NAME PID: prints the process's share of a core, then one line per
# thread, and sets `share` to the percentage of one core: the scheduler's
# time of the threads alive from start to end, and perf's count of the
# threads that came and went meanwhile (the game's audio thread comes and
# goes with its sound): two perf counts side by side, one that follows new
# threads and one that does not.
measure() {
  local name=$1 pid=$2 t0 t1 all old span
  threads "$pid" >"$work/before"
  t0=$(date +%s.%N)
  perf stat -x, -e task-clock --no-inherit -p "$pid" -o "$work/perf-old" -- sleep "$seconds" >/dev/null &
  perf stat -x, -e task-clock -p "$pid" -o "$work/perf-all" -- sleep "$seconds" >/dev/null
  wait $!
  threads "$pid" >"$work/after"
  t1=$(date +%s.%N)
  span=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
  all=$(awk -F, '$3 ~ /^task-clock/ { print $1 }' "$work/perf-all")
  old=$(awk -F, '$3 ~ /^task-clock/ { print $1 }' "$work/perf-old")
  awk -v t="$span" -v gone="$(awk -v a="$all" -v o="$old" -v s="$seconds" 'BEGIN {
        d = (a - o) / 1000 / s * 100; print (d > 0 ? d : 0) }')" '
    NR == FNR { cpu[$1] = $3; sw[$1] = $4; next }
    ($1 in cpu) { c = ($3 - cpu[$1]) / 1e9 / t * 100; w = ($4 - sw[$1]) / t; seen += c
      if (c > 0.005 || w > 0.05) lines = lines sprintf("    thread %-16s %6.2f %% of one core, %6.1f wake-ups a second\n", $2, c, w) }
    END { printf "%.2f\n", seen + gone > "/dev/stderr"
      printf "%s", lines
      if (gone >= 0.005) printf "    threads that came and went %.2f %% of one core\n", gone }
  ' "$work/before" "$work/after" 2>"$work/share" >"$work/lines"
  share=$(cat "$work/share")
  printf '%-34s %6s %% of one core, peak memory %4d MB, %s threads\n' "$name" "$share" \
    $(($(field "$pid" VmHWM) / 1024)) "$(field "$pid" Threads)"
  cat "$work/lines"
}

# The game: at its first prompt, then in a level's countdown.
cp build/PELKAR.SCR build/PELKAR.HLP "$work/" 2>/dev/null || true
audio=${BENCH_AUDIO-dummy}
SDL_AUDIODRIVER=$audio SDL_DISKAUDIOFILE=/dev/null "$game" >"$work/game.log" 2>&1 &
game_pid=$!
pids+=($game_pid)
sleep 6
measure "pelkaronde at a prompt (sound: ${audio:-none})" "$game_pid"
window=$(xdotool search --pid "$game_pid" --name PELKARONDE | head -1)
xdotool windowactivate --sync "$window" key n
sleep 4
measure "pelkaronde in play" "$game_pid"
game_share=$share
kill "$game_pid"

# The emulator, with its default settings, running the tick-waiting program.
nasm -f bin -o "$work/TICKWAIT.COM" bench/tickwait.asm
dosbox "$work/TICKWAIT.COM" >"$work/dosbox.log" 2>&1 &
dosbox_pid=$!
pids+=($dosbox_pid)
sleep 4
measure "DOSBox $(dpkg-query -W -f '${Version}' dosbox 2>/dev/null) (tickwait.com)" "$dosbox_pid"
dosbox_share=$share
kill "$dosbox_pid"

awk -v g="$game_share" -v d="$dosbox_share" 'BEGIN {
  if (d > 0) printf "game in play / emulator: %.3f (goal: under 0.3 %% of one core and at most 0.05)\n", g / d
}'

# The page in the same run: Chromium's renderer at the prompt and in play
# (host/web/test/cpu_bench.mjs), when Emscripten, Chromium and Node.js are
# here; BENCH_PAGE=0 leaves it out. Building the page takes minutes the first time.
if [[ ${BENCH_PAGE:-1} == 0 ]]; then
  echo "the page: left out (BENCH_PAGE=0)"
elif ! command -v emcc >/dev/null || ! command -v chromium >/dev/null || ! command -v node >/dev/null; then
  echo "the page: left out (needs emcc, chromium and node: scripts/setup.sh --web)"
else
  bash scripts/web.sh >"$work/web.log" 2>&1 || { echo "the page: build failed, see scripts/web.sh"; exit 1; }
  npm ci --prefix host/web/test --no-audit --no-fund --loglevel=error >"$work/npm.log" 2>&1
  port=${BENCH_PAGE_PORT:-8716}
  python3 -m http.server -b 127.0.0.1 -d build-web "$port" >"$work/http.log" 2>&1 &
  pids+=($!)
  sleep 1
  node host/web/test/cpu_bench.mjs "http://127.0.0.1:$port/index.html" | sed 's/^/the page /'
fi
