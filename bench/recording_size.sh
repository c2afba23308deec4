#!/usr/bin/env bash
# Benchmark of a recording's size (not a test): a game played in the window
# with the pointer moving all the time, as a hand moves a mouse (xdotool
# under Xvfb, a move every 13 ms, its speed changing a little at each step,
# and a click every 1.5 s), recorded with --record, then made compact. It
# prints the moves sent, and for each form its bytes and bytes per minute of
# play, and the length of the game's link.
#
#   bash bench/recording_size.sh [DISPLAY_NUMBER]   (default 97)
#
# BENCH_SECONDS (default 180) is the length of the game. Keys that take the
# game from its prompts back into play (Y, N, Enter) go every 5 s; during
# play the game does not read them. The recording is kept as
# bench-recording.play in the current directory when BENCH_KEEP=1.
#
# An X server already on that display is used as it is; otherwise the script
# starts Xvfb there, with openbox as the window manager, and stops it after.
# Installs what it needs (scripts/setup.sh --bench) and builds the game in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
display=":${1:-97}"
seconds=${BENCH_SECONDS:-180}
bash scripts/setup.sh --bench
[[ -f build/CMakeCache.txt ]] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target pelkaronde pelkaronde-script >/dev/null

source bench/x_session.sh

SDL_AUDIODRIVER=dummy build/pelkaronde --record "$work/game.play" >"$work/game.log" 2>&1 &
game_pid=$!
pids+=($game_pid)
window=
for _ in $(seq 100); do
  window=$(xdotool search --pid "$game_pid" --name PELKARONDE 2>/dev/null | head -1) && [[ -n $window ]] && break
  sleep 0.1
done
[[ -n $window ]] || { echo "the game's window never came"; cat "$work/game.log"; exit 1; }
sleep 2
xdotool windowactivate --sync "$window" key n
eval "$(xdotool getwindowgeometry --shell "$window")"  # X Y WIDTH HEIGHT

# The hand's path, as xdotool commands: over the grid (pixels 15-315 across,
# 5-173 down of the 320 x 200 picture, shown at 4:3 in the middle of the
# window), a move every 13 ms.
awk -v seconds="$seconds" -v wx="$X" -v wy="$Y" -v ww="$WIDTH" -v wh="$HEIGHT" 'BEGIN {
  srand(1990)
  pw = ww; if (wh * 4 / 3 < pw) pw = wh * 4 / 3
  ph = pw * 3 / 4
  ox = wx + (ww - pw) / 2; oy = wy + (wh - ph) / 2
  x = 160; y = 90; vx = 0; vy = 0
  steps = int(seconds * 1000 / 13)
  for (i = 1; i <= steps; ++i) {
    vx += int(rand() * 3) - 1; vy += int(rand() * 3) - 1
    if (vx > 4) vx = 4; if (vx < -4) vx = -4
    if (vy > 3) vy = 3; if (vy < -3) vy = -3
    if (x + vx < 15 || x + vx > 315) vx = -vx
    if (y + vy < 5 || y + vy > 173) vy = -vy
    x += vx; y += vy
    printf "mousemove %d %d\n", ox + x * pw / 320, oy + y * ph / 200
    if (i % 115 == 0) print "click 1"
    if (i % 385 == 0) print "key y n Return"
    print "sleep 0.013"
  }
}' >"$work/hand.xdo"
moves=$(grep -c '^mousemove' "$work/hand.xdo")
started=$(date +%s.%N)
xdotool "$work/hand.xdo"
took=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
# Closed as the player closes it (SIGTERM is SDL's quit), so that the
# recording ends as a game's does; xdotool's windowclose would pull the
# window from under it.
kill "$game_pid" 2>/dev/null || true
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done

build/pelkaronde-script --compact "$work/game.play" >"$work/game.pkr"
build/pelkaronde-script --link "$work/game.play" >"$work/game.link" 2>/dev/null || true
[[ ${BENCH_KEEP:-0} == 1 ]] && cp "$work/game.play" bench-recording.play
ms=$(awk '$1 == "end" { t = $2 } $1 == "at" { t = $2 } END { print t }' "$work/game.play")
text=$(stat -c %s "$work/game.play")
compact=$(stat -c %s "$work/game.pkr")
echo "moves sent: $moves in ${took} s ($(awk -v m="$moves" -v s="$took" 'BEGIN { printf "%.0f", m / s }') a second)"
echo "moves kept: $(grep -c ' mouse ' "$work/game.play") of a game of $(awk -v t="$ms" 'BEGIN { printf "%.1f", t / 60000 }') min"
awk -v t="$ms" -v b="$text" 'BEGIN { printf "text:    %7d bytes, %6.0f bytes a minute (goal: at most 8000)\n", b, b * 60000 / t }'
awk -v t="$ms" -v b="$compact" 'BEGIN { printf "compact: %7d bytes, %6.0f bytes a minute (goal: at most 1000)\n", b, b * 60000 / t }'
if [[ -s $work/game.link ]]; then
  echo "link:    $(($(wc -c <"$work/game.link") - 1)) characters"
else
  echo "link:    about $(((compact * 4 + 2) / 3 + 7)) characters after #watch= (base64url of the compact form)"
fi
