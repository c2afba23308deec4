#!/usr/bin/env bash
# Checks an install and the Debian package as a player meets them:
#  - `cmake --install` of the package's build (in build-package/src) into a
#    fresh prefix puts every file where it belongs;
#  - the package holds the games layout, its copyright and changelog, the
#    manual pages compressed and no copy of the licence;
#  - the package unpacked anywhere and made read-only plays a whole game
#    through its pelkaronde-script, run by an ordinary user in a fresh
#    player's folder under $XDG_DATA_HOME: the score table lands there and
#    nothing is written beside the program.
# Usage: scripts/package-test.sh PACKAGE.deb (after scripts/package.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
package=$(realpath "$1")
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
for f in $(installed_files games share/games/pelkaronde ""); do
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

# The unpacked package, read-only, played by an ordinary user.
dpkg-deb -x "$package" "$work/root"
chmod -R a-w "$work/root"
mkdir -p "$work/player/data" "$work/play"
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
  chown -R nobody "$work/player" "$work/play"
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
echo "package-test: $(basename "$package") installs, unpacks and plays a whole game; table: $(head -n1 "$table" | tr -d '\r')"
