#!/bin/sh
# Installs the build into a temporary DESTDIR, starts the installed game the
# way a desktop menu would (the .desktop file's Exec line) on a virtual X
# display, and captures its window: docs/desktop-window.png at the usual size,
# then docs/window-480x720.png, docs/window-900x960.png and
# docs/window-1280x720.png after resizing it (the picture keeps its shape,
# letterboxed), docs/window-1280x720-map.png after clicking Play there,
# docs/window-focus.png and docs/window-after-enter.png after an arrow key and
# Enter, and docs/window-480x720-level.png (level 1 in a 480x720 window).
# Needs Xvfb, xdotool and ImageMagick's import.
# Usage: scripts/desktop-screenshots.sh [BUILD_DIR]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
for tool in Xvfb xdotool import; do
  command -v $tool > /dev/null || { echo "desktop-screenshots: $tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/bubbles-desktop.XXXXXX")
xpid="" gpid=""
cleanup() {
  [ -z "$gpid" ] || kill "$gpid" 2> /dev/null || true
  [ -z "$xpid" ] || kill "$xpid" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
DESTDIR="$work/dest" cmake --install "$build" --prefix /usr > /dev/null
root="$work/dest/usr"
desktop=$(ls "$root"/share/applications/*.desktop)
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
name=$(sed -n 's/^Name=//p' "$desktop")

# A free display number.
n=77
while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
Xvfb :$n -screen 0 2400x1600x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xpid=$!
export DISPLAY=:$n
for i in $(seq 50); do xdotool getdisplaygeometry > /dev/null 2>&1 && break; sleep 0.1; done

# As the menu starts it: the installed bin on PATH, a fresh per-user data directory.
(cd "$work" && PATH="$root/bin:$PATH" XDG_DATA_HOME="$work/xdg" SDL_AUDIODRIVER=dummy LANG=en_GB.UTF-8 \
  exec sh -c "exec $exec_line") > "$work/game.log" 2>&1 &
gpid=$!
id=""
for i in $(seq 100); do
  id=$(xdotool search --name "^$name\$" 2> /dev/null | head -1) && [ -n "$id" ] && break
  kill -0 "$gpid" 2> /dev/null || { cat "$work/game.log" >&2; echo "desktop-screenshots: the game exited" >&2; exit 1; }
  sleep 0.1
done
[ -n "$id" ] || { echo "desktop-screenshots: no window named '$name'" >&2; exit 1; }
mkdir -p "$here/docs"
sleep 6  # loading, then the start button
import -window "$id" "$here/docs/desktop-window.png"
echo "docs/desktop-window.png"
for size in 480x720 900x960 1280x720; do
  xdotool windowsize "$id" "${size%x*}" "${size#*x}"
  sleep 2
  import -window "$id" "$here/docs/window-$size.png"
  echo "docs/window-$size.png"
done
# A click on the Play button where it is drawn in the 1280x720 window (design
# point 320,150 from the bottom, scaled by 0.75 and moved right by the 400-pixel bar).
xdotool mousemove --window "$id" 640 607 click 1
sleep 4
import -window "$id" "$here/docs/window-1280x720-map.png"
echo "docs/window-1280x720-map.png (after clicking Play)"
# The keyboard: an arrow key puts the focus ring on the dialog's button, Enter presses it.
xdotool windowfocus --sync "$id" 2> /dev/null || true
xdotool key --window "$id" Down
sleep 1
import -window "$id" "$here/docs/window-focus.png"
echo "docs/window-focus.png (after the Down key)"
xdotool key --window "$id" Return
sleep 3
import -window "$id" "$here/docs/window-after-enter.png"
echo "docs/window-after-enter.png (after Enter)"
prefs="$work/xdg/bubbles/bubbles/preferences.txt"
if [ -f "$prefs" ]; then
  echo "remembered in preferences.txt: $(grep -E '^window_|^fullscreen' "$prefs" | tr '\n' ' ')"
fi
grep -m1 '^renderer:' "$work/game.log" || true
kill "$gpid" 2> /dev/null || true
wait "$gpid" 2> /dev/null || true

# A level at 480x720, where a cropping window used to cut off the top bar and
# the pause button.
"$root/bin/bubbles" --level 1 --data-dir "$work/level-data" > "$work/level.log" 2>&1 &
gpid=$!
id=""
for i in $(seq 100); do
  id=$(xdotool search --name "^$name\$" 2> /dev/null | head -1) && [ -n "$id" ] && break
  sleep 0.1
done
[ -n "$id" ] || { cat "$work/level.log" >&2; echo "desktop-screenshots: the level run opened no window" >&2; exit 1; }
xdotool windowsize "$id" 480 720
sleep 8
import -window "$id" "$here/docs/window-480x720-level.png"
echo "docs/window-480x720-level.png"
