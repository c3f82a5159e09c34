#!/bin/sh
# Writes the README's pictures from headless runs of the game, so they always
# show the game as it is: docs/start.png (the start screen), docs/map.png (the
# level map after the start button) and docs/level.png (level 1 being aimed).
# Usage: scripts/docs-screenshots.sh [BUILD_DIR] [LANG]   (defaults: build, en)
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
lang=${2:-en}
game="$build/bubbles"
[ -x "$game" ] || { echo "docs-screenshots: no game binary at $game (build first)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/bubbles-docs.XXXXXX")
trap 'rm -rf "$work"' EXIT
out="$here/docs"
mkdir -p "$out"

shot() {  # name frames [script]
  name=$1 frames=$2
  shift 2
  rm -rf "$work/data"
  SDL_AUDIODRIVER=dummy "$game" --headless --lang "$lang" --seed 7 --data-dir "$work/data" \
    --frames "$frames" --screenshot "$out/$name.png" "$@" > "$work/$name.log" 2>&1 ||
    { cat "$work/$name.log" >&2; echo "docs-screenshots: the $name run failed" >&2; exit 1; }
  echo "docs/$name.png"
}

shot start 150
# The start button sits at design (320, 150), y up, once loading is done;
# the first start of a day brings the daily reward, closed by its tick.
printf 'tap 140 320 150\ntap 240 320 256\n' > "$work/map.txt"
shot map 520 --script "$work/map.txt"
# Level 1 with the finger held down and dragged to the left: the cannon
# turned and the dotted aiming line showing.
cat > "$work/level.txt" <<'SCRIPT'
450 down 320 600
451 move 290 610
452 move 250 620
453 move 210 630
454 move 180 640
SCRIPT
shot level 458 --level 1 --script "$work/level.txt"
