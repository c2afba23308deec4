#!/usr/bin/env bash
# Checks an install and the Debian package as a player meets them:
#  - `cmake --install` of the package's build (in build-package/src) into a
#    fresh prefix puts every file where it belongs;
#  - the package holds the games layout, its copyright and changelog, the
#    manual pages compressed and no copy of the licence;
#  - the package unpacked anywhere and made read-only plays a whole game
#    through its pelkaronde-script, run by an ordinary user in a fresh
#    player's folder under $XDG_DATA_HOME: the score table lands there and
#    nothing is written beside the program;
#  - the hall of fame's package (pelkaronde-hall_*.deb beside the game's)
#    holds the server, its manual page, its services (the server's and the
#    verifiers') and their configuration as a conffile, and depends on the
#    game of its version; the game's package holds none of it;
#  - the hall unpacked beside the game, read-only, serves on a free
#    loopback port with its store in a fresh folder and a verifier of its
#    own apart (`serve --verifiers 0` and `verify`), takes a kept game sent
#    by its own `send`, ranks it with the score its replay reached, and
#    both stop on SIGTERM; run under strace when there is one, the system
#    calls of each and of the replaying child lie within its service's
#    SystemCallFilter;
#  - the units pass `systemd-analyze verify` (systemd cannot run them in a
#    container, so they are not started here).
# Usage: scripts/package-test.sh PACKAGE.deb (after scripts/package.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
package=$(realpath "$1")
hall_package=$(dirname "$package")/$(basename "$package" | sed 's/^pelkaronde_/pelkaronde-hall_/')
[ -f "$hall_package" ] || { echo "package-test: no $hall_package beside the game's" >&2; exit 1; }
id=io.github.pelkaronde.Pelkaronde
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { echo "package-test: $*" >&2; exit 1; }

# The files of an install, relative to its prefix; the manual pages' names
# end in MAN.
installed_files() {  # BINDIR DATADIR MAN
  printf '%s\n' "$1/pelkaronde" "$1/pelkaronde-script" "$2/PELKAR.SCR" "$2/PELKAR.HLP" \
    "$2/screenshots/startup.png" "$2/screenshots/play.png" \
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    "share/man/man6/pelkaronde.6$3" "share/man/man6/pelkaronde-script.6$3" \
    share/doc/pelkaronde/README.md
  for size in 16 22 24 32 48 64 128 256; do
    echo "share/icons/hicolor/${size}x${size}/apps/$id.png"
  done
}

build=build-package/src/build-debian
[ -d "$build" ] || fail "no package build in build-package/src (run scripts/package.sh)"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in $(installed_files games share/games/pelkaronde "") games/pelkaronde-hall \
  share/man/man6/pelkaronde-hall.6; do
  [ -f "$work/prefix/$f" ] || fail "cmake --install did not install $f"
done

listing=$(dpkg-deb -c "$package")
# dh compresses the manual pages and the README, and makes the one that
# stands for another a link.
for f in $(installed_files usr/games usr/share/games/pelkaronde .gz |
  sed 's|^share/|usr/share/|; s|README\.md$|README.md.gz|') \
  usr/share/doc/pelkaronde/copyright usr/share/doc/pelkaronde/changelog.gz; do
  grep -Eq " \./${f//./\\.}( -> .*)?\$" <<<"$listing" || fail "the package lacks /$f"
done
! grep -q "LICENSE" <<<"$listing" || fail "the package holds a copy of the licence"
dpkg-deb -f "$package" Depends | grep -q libsdl2 || fail "the package does not depend on SDL2"
! grep -Eq "pelkaronde-hall|systemd|/etc/" <<<"$listing" || fail "the game's package holds the hall's files"

# The hall's package: the server beside the game (where it finds the game's
# data), its manual page, its unit and its configuration, a conffile.
hall_listing=$(dpkg-deb -c "$hall_package")
for f in usr/games/pelkaronde-hall usr/share/man/man6/pelkaronde-hall.6.gz \
  lib/systemd/system/pelkaronde-hall.service lib/systemd/system/pelkaronde-hall-verify@.service \
  etc/pelkaronde-hall/hall.conf \
  usr/share/doc/pelkaronde-hall/copyright usr/share/doc/pelkaronde-hall/changelog.gz; do
  grep -Eq " \./${f//./\\.}\$" <<<"$hall_listing" || fail "the hall's package lacks /$f"
done
! grep -Eq "PELKAR|usr/games/pelkaronde(-script)?\$" <<<"$hall_listing" ||
  fail "the hall's package holds the game's files"
[ "$(dpkg-deb -I "$hall_package" conffiles)" = /etc/pelkaronde-hall/hall.conf ] ||
  fail "the hall's configuration is not its only conffile"
hall_depends=$(dpkg-deb -f "$hall_package" Depends)
grep -q "pelkaronde (= $(dpkg-deb -f "$package" Version))" <<<"$hall_depends" ||
  fail "the hall does not depend on the game of its version: $hall_depends"
for library in libsqlite3 libssl3 libcpp-httplib; do
  grep -q "$library" <<<"$hall_depends" || fail "the hall does not depend on $library"
done

# The unpacked package, read-only, played by an ordinary user.
dpkg-deb -x "$package" "$work/root"
dpkg-deb -x "$hall_package" "$work/root"
chmod -R a-w "$work/root"
mkdir -p "$work/player/data" "$work/play" "$work/hall"
cat >"$work/play/whole.script" <<'SCRIPT'
# A whole game: no instructions, two pipes laid, the level lost, the result
# entered as J, no further game, the exit screen left with a key.
start 12:00:40.00
at 0 key n
at 6000 mouse 500 120
at +100 click
at +500 mouse 450 120
at +100 click
at 40000 key j
at 40500 key enter
at 42000 key x
at 43000 key n
at 44000 key x
end 60000
SCRIPT
as_player=()
if [ "$(id -u)" -eq 0 ]; then
  # Root writes anywhere: the game plays as nobody, whom the read-only tree refuses.
  chown -R nobody "$work/player" "$work/play" "$work/hall"
  chmod a+rx "$work"
  as_player=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
before=$(cd "$work/root" && find . -printf '%p %s %T@\n' | sort)
# A script plays on a copy of the player's files unless --user-dir names the
# folder to play in: here the player's folder itself, made by the game.
output=$(env -i PATH=/usr/bin:/bin HOME=/nonexistent XDG_DATA_HOME="$work/player/data" \
  "${as_player[@]}" "$work/root/usr/games/pelkaronde-script" \
  --user-dir "$work/player/data/pelkaronde" "$work/play/whole.script")
after=$(cd "$work/root" && find . -printf '%p %s %T@\n' | sort)
# The runner's last line says how the run ended, after the game's final score.
[[ "${output##*$'\n'}" == "ended: program ended with status 0 at "* ]] ||
  fail "the game did not end: $output"
table="$work/player/data/pelkaronde/PELKAR.HSC"
[ -f "$table" ] || fail "no score table in \$XDG_DATA_HOME/pelkaronde"
head -c 4 "$table" | grep -q '^J  ,' || fail "the result is not in the table: $(head -n1 "$table")"
[ "$before" = "$after" ] || fail "the game wrote into the unpacked package"
played="$(basename "$package") installs, unpacks and plays a whole game; table: $(head -n1 "$table" | tr -d '\r')"

# The hall unpacked beside the game, read-only, serving on a free loopback
# port (port 0: the first line tells which) with its store in a fresh
# folder, run by the same ordinary user. It replays games with the game's
# data found from where it lies, as an installed one does.
hall="$work/root/usr/games/pelkaronde-hall"
store="$work/hall/hall.sqlite"
# Every process's system calls, counted: the server's, its threads', the
# verifier's apart from it and its replaying children's.
trace() {  # NAME: the command that follows, run as the player, traced
  local name=$1
  shift
  local traced=()
  ! command -v strace >/dev/null || traced=(strace -f -qq -c -o "$work/hall/syscalls-$name")
  env -i PATH=/usr/bin:/bin HOME=/nonexistent "${as_player[@]}" "${traced[@]}" "$@" \
    >"$work/hall/$name.out" 2>"$work/hall/$name.err" &
}
# The server takes games and leaves them to a verifier of their own, as the
# services run on a store shared by many.
trace serve "$hall" serve --listen 127.0.0.1:0 --db "$store" --verifiers 0
server=$!
trace verify "$hall" verify --db "$store" --workers 1
verifier=$!
# SIGTERM goes to each program itself: strace, which started it, holds off
# fatal signals while it writes to a file.
stop_hall() {
  local traced pid
  for traced in "$server" "$verifier"; do
    pid=$traced
    ! command -v strace >/dev/null || pid=$(pgrep -P "$traced" | head -n 1 || true)
    [ -z "$pid" ] || kill -TERM "$pid" 2>/dev/null || true
  done
}
trap 'stop_hall; chmod -R u+w "$work"; rm -rf "$work"' EXIT
for _ in $(seq 300); do
  [ -s "$work/hall/serve.out" ] || ! kill -0 "$server" 2>/dev/null && break
  sleep 0.1
done
first=$(head -n 1 "$work/hall/serve.out")
[[ "$first" =~ ^pelkaronde-hall:\ serving\ http://127\.0\.0\.1:([0-9]+)/\ \(store\ (.*),\ page\ none\)$ ]] ||
  fail "the hall did not serve: ${first:-nothing said}; $(cat "$work/hall/serve.err")"
port=${BASH_REMATCH[1]}
[ "${BASH_REMATCH[2]}" = "$store" ] || fail "the hall keeps its store elsewhere: $first"
url=http://127.0.0.1:$port

# The kept game of ten levels, sent as a player sends one: ranked first
# with the score and level its replay reaches, under its own initials.
sent=$(env -i PATH=/usr/bin:/bin HOME=/nonexistent "$hall" send --name abc "$url" \
  tests/recordings/levels-ten.pkr) || fail "the hall did not rank the kept game: $sent"
[[ "$sent" == "sent: $url/g/"*$'\n'"on the board: rank 1, LVL, score 4293, level 10" ]] ||
  fail "the kept game was not ranked as its replay ends: $sent"
# The board as the API serves it, read over a socket of bash's own.
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /api/board?period=all HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&3
board=$(cat <&3)
exec 3<&-
grep -q '"score":4293' <<<"$board" || fail "the board does not show the game: $board"

# SIGTERM stops both, with status 0; the store holds the game, whose
# verdict the verifier wrote.
stop_hall
for name in serve verify; do
  status=0
  pid=$server
  [ $name = serve ] || pid=$verifier
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "the hall's $name ended with status $status: $(cat "$work/hall/$name.err")"
done
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
grep -q "^pelkaronde-hall: 1 verdicts written" "$work/hall/verify.out" ||
  fail "the verifier did not write the game's verdict: $(cat "$work/hall/verify.out" "$work/hall/verify.err")"
[ -s "$store" ] || fail "no store in $store"
after_hall=$(cd "$work/root" && find . -printf '%p %s %T@\n' | sort)
[ "$before" = "$after_hall" ] || fail "the hall wrote into the unpacked package"

# Each service lets its program and the replays it runs make only the
# system calls of its SystemCallFilter lines: the groups allowed, less
# those taken away.
units="$work/root/lib/systemd/system"
calls="not traced (no strace)"
if command -v strace >/dev/null && command -v systemd-analyze >/dev/null; then
  expand() {  # GROUP: its system calls, its groups' too
    systemd-analyze syscall-filter "$1" | sed -n '2,$p' | sed 's/^ *//; /^#/d; /^$/d' |
      while read -r name; do
        if [[ "$name" == @* ]]; then expand "$name"; else echo "$name"; fi
      done
  }
  filtered() {  # UNIT PREFIX: the calls its SystemCallFilter=PREFIX... lines name
    grep "^SystemCallFilter=$2" "$1" | sed 's/^SystemCallFilter=~\{0,1\}//' | tr ' ' '\n' |
      while read -r g; do expand "$g"; done | sort -u
  }
  calls=""
  for name in serve verify; do
    unit=$units/pelkaronde-hall.service
    [ $name = serve ] || unit=$units/pelkaronde-hall-verify@.service
    allowed=$(filtered "$unit" @)
    denied=$(filtered "$unit" '~')
    [ -n "$allowed" ] || fail "no SystemCallFilter in $(basename "$unit")"
    # strace's table: a line a call, the name last, under a rule of dashes
    # and above the total's.
    made=$(awk '/^-/ { rule++; next } rule == 1 { print $NF }' "$work/hall/syscalls-$name" |
      sort -u)
    [ -n "$made" ] || fail "strace counted no system call of $name"
    outside=$(comm -23 <(echo "$made") <(comm -23 <(echo "$allowed") <(echo "$denied")))
    [ -z "$outside" ] || fail "the hall's $name makes calls its unit forbids: $outside"
    calls+="${calls:+, }$name $(wc -l <<<"$made")"
  done
  calls="kinds of system call made ($calls), all within their units' filters"
fi

# The units, checked as systemd loads them (the verifier's as an instance
# of its template), running the unpacked program and finding its manual
# page (Documentation=) in the unpacked tree.
if command -v systemd-analyze >/dev/null; then
  mkdir "$work/unit"
  for unit in pelkaronde-hall.service pelkaronde-hall-verify@.service; do
    sed "s|/usr/games/pelkaronde-hall|$hall|" "$units/$unit" >"$work/unit/$unit"
  done
  checked=$(cd "$work/unit" && MANPATH="$work/root/usr/share/man" \
    systemd-analyze verify pelkaronde-hall.service pelkaronde-hall-verify@1.service 2>&1) ||
    fail "systemd-analyze verify refuses the units: $checked"
  [ -z "$checked" ] || fail "systemd-analyze verify warns: $checked"
  unit_said="the units verify"
else
  unit_said="the units not verified (no systemd-analyze)"
fi
echo "package-test: $played"
echo "package-test: $(basename "$hall_package") serves from the unpacked tree, and its verifier ranks the kept game: ${sent##*$'\n'}; $calls; $unit_said"
