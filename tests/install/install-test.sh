#!/bin/sh
# Installs the build into a temporary DESTDIR as a package would, then runs the
# installed game headless from an unrelated directory and checks the layout:
# menu entry, AppStream metainfo, icons, manual page, assets found from the
# binary's own place (and a clear failure once they are gone).
# Usage: install-test.sh BUILD_DIR
# Exit 77 (skipped) only when a checking tool is missing; CI installs them all.
set -eu
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/bubbles-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
dest="$work/dest"
prefix=/usr
# A cross build's game runs under the emulator this names.
run=${BUBBLES_TEST_RUN_PREFIX:-}
fail() { echo "install test: $*" >&2; exit 1; }

DESTDIR="$dest" cmake --install "$build" --prefix "$prefix" > "$work/install.log" || fail "cmake --install failed"
root="$dest$prefix"
[ -x "$root/bin/bubbles" ] || fail "no bin/bubbles"
[ -f "$root/share/bubbles/kqgame3config.db" ] || fail "no level data in share/bubbles"
[ -f "$root/share/bubbles/data/strings-en.xml" ] || [ -n "$(ls "$root/share/bubbles/data" 2>/dev/null)" ] || fail "no string tables in share/bubbles"
[ ! -e "$root/share/bubbles/icons" ] || fail "desktop icons were copied into the game's assets"
desktop=$(ls "$root"/share/applications/*.desktop) || fail "no .desktop file"
metainfo=$(ls "$root"/share/metainfo/*.metainfo.xml) || fail "no metainfo"
id=$(basename "$desktop" .desktop)
grep -qx 'Categories=Game;ArcadeGame;' "$desktop" || fail "$desktop: categories are not Game;ArcadeGame;"
grep -qx "Icon=$id" "$desktop" || fail "$desktop: the icon is not $id"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "$exec_line" = bubbles ] || fail "$desktop: Exec is '$exec_line', not bubbles"
for size in 32 48 64 128 256; do
  icon="$root/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  # The PNG header's width field: a real image of the size the folder promises.
  w=$(od -An -tu1 -j16 -N4 "$icon" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  [ "$w" = "$size" ] || fail "$icon is $w pixels wide"
done
[ -f "$root/share/man/man6/bubbles.6" ] || fail "no bubbles.6 manual page"

skipped=""
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net "$metainfo" > "$work/appstream.log" 2>&1 || { cat "$work/appstream.log" >&2; fail "appstreamcli rejects $metainfo"; }
  grep -q '<screenshot' "$metainfo" || fail "metainfo names no screenshot"
  grep -q '<release ' "$metainfo" || fail "metainfo has no release notes"
else
  skipped="$skipped appstreamcli"
fi
if command -v groff > /dev/null; then
  groff -man -Tutf8 -ww -z "$root/share/man/man6/bubbles.6" 2> "$work/man.log" || fail "the manual page does not format"
  [ ! -s "$work/man.log" ] || { cat "$work/man.log" >&2; fail "groff warns about the manual page"; }
else
  skipped="$skipped groff"
fi

# Run from elsewhere, with no flag saying where the assets are.
cd "$work"
$run "$root/bin/bubbles" --headless --frames 90 --screenshot "$work/start.png" --data-dir "$work/data" > "$work/run.log" 2>&1 ||
  { cat "$work/run.log" >&2; fail "the installed game did not run"; }
[ -s "$work/start.png" ] || fail "the installed game wrote no screenshot"
[ -f "$work/data/kqgame3.db" ] || fail "the installed game kept no save in its data directory"
# A copy moved elsewhere (another prefix) still finds its own assets.
mkdir -p "$work/moved"
cp -r "$root/bin" "$root/share" "$work/moved/"
$run "$work/moved/bin/bubbles" --headless --frames 30 --data-dir "$work/data2" > "$work/run2.log" 2>&1 ||
  { cat "$work/run2.log" >&2; fail "a relocated install did not run"; }
# Without its share/bubbles the installed game says what is missing and stops.
rm -rf "$work/moved/share/bubbles"
if $run "$work/moved/bin/bubbles" --headless --frames 30 --data-dir "$work/data3" > "$work/run3.log" 2>&1; then
  fail "the installed game ran without its assets (it must not fall back on the build tree)"
fi
grep -q 'asset directory' "$work/run3.log" || { cat "$work/run3.log" >&2; fail "no clear message about the missing assets"; }

if [ -n "$skipped" ]; then
  echo "install test: passed, but not checked with:$skipped (not installed)"
  exit 77
fi
echo "install test: passed"
