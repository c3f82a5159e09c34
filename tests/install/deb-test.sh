#!/bin/sh
# Makes the Debian package of a build with cpack, has lintian check it,
# installs it with apt as a player would, starts the game the way its menu
# entry does, then removes the package and checks nothing of it is left.
# Usage: deb-test.sh BUILD_DIR
# Exit 77 (skipped) when not root, without apt or lintian, or when a package
# named bubbles is installed already (it is left alone). Runs one at a time
# on a machine (a lock), and never leaves the package installed.
set -eu
build=$(cd "$1" && pwd)
skip() { echo "deb test skipped: $*"; exit 77; }
fail() { echo "deb test: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || skip "not root"
for tool in apt-get dpkg-query lintian cpack flock; do
  command -v "$tool" > /dev/null || skip "no $tool"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/bubbles-deb.XXXXXX")
installed_here=""
cleanup() {
  if [ -n "$installed_here" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=300 bubbles > "$work/purge-on-exit.log" 2>&1 ||
      echo "deb test: could not remove the package (apt-get purge bubbles)" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Another build's test on this machine installs the same package: one at a time.
exec 9> /var/lock/bubbles-deb-test.lock
flock -w 1200 9 || fail "another package test holds /var/lock/bubbles-deb-test.lock"
if dpkg-query -W -f='${Status}' bubbles 2> /dev/null | grep -q "ok installed"; then
  skip "a bubbles package is installed already"
fi

(cd "$build" && cpack -G DEB -B "$work/package" > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/package/bubbles_*.deb 2> /dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no bubbles_*.deb"

# lintian: errors fail the test; warnings are printed.
lintian --fail-on error --tag-display-limit 0 "$deb" > "$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian rejects $(basename "$deb")"; }
grep '^W:' "$work/lintian.log" || true

installed_here=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=300 "$deb" > "$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "apt-get install $(basename "$deb") failed"; }
dpkg-query -W -f='${Status}' bubbles | grep -q "ok installed" || fail "bubbles is not installed after apt-get install"

# The menu entry: its Exec line names a program on PATH; the game it starts
# finds its assets under /usr/share/bubbles from wherever it is started.
desktop=$(dpkg -L bubbles | grep '^/usr/share/applications/.*\.desktop$' | head -n 1)
[ -n "$desktop" ] || fail "the package has no menu entry"
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
fi
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
command -v "${exec_line%% *}" > /dev/null || fail "the menu entry's Exec '$exec_line' is not on PATH"
(cd / && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy $exec_line --headless --frames 60 --data-dir "$work/data" \
  --screenshot "$work/start.png") > "$work/run.log" 2>&1 || { cat "$work/run.log" >&2; fail "the installed game did not run"; }
[ -s "$work/start.png" ] || fail "the installed game drew no frame"
[ -s /usr/share/doc/bubbles/copyright ] || fail "no /usr/share/doc/bubbles/copyright"

dpkg -L bubbles | grep -v '/$' > "$work/files"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -q -o DPkg::Lock::Timeout=300 bubbles > "$work/remove.log" 2>&1 ||
  { cat "$work/remove.log" >&2; fail "apt-get remove bubbles failed"; }
installed_here=""
if dpkg-query -W -f='${Status}' bubbles 2> /dev/null | grep -qv "not-installed"; then
  fail "bubbles is still installed after apt-get remove: $(dpkg-query -W -f='${Status}' bubbles)"
fi
left=""
while IFS= read -r f; do
  [ -d "$f" ] && continue
  [ -e "$f" ] && left="$left $f"
done < "$work/files"
[ -z "$left" ] || fail "left behind after removal:$left"
[ ! -e /usr/share/bubbles ] || fail "/usr/share/bubbles is left behind after removal"
echo "deb test: $(basename "$deb") made, accepted by lintian, installed, started from its menu entry and removed"
