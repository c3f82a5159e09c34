#!/usr/bin/env bash
# What the game costs a player, measured as a player pays it: the CPU share and
# memory of the real window under Xvfb, beside another bubble shooter from the
# distribution (Frozen Bubble 2) on the same display, in the same run.
#
#   scripts/measure-cost.sh [--seconds S] [--rounds N] [--game PATH]
#
# Each round measures, one after the other: our start screen, our level map,
# one of our levels left alone and the same level while the player aims (the
# mouse held down and swept to and fro), then the peer's menu and one of the
# peer's levels. Every measurement starts the program afresh, lets it settle
# and counts its user + system time over S seconds (30 by default) from
# /proc/PID/stat; memory is the resident set at the end. The table gives the
# medians over the rounds (3 by default) and our figures as ratios of the peer's.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds=30
rounds=3
game="$root/build/bubbles"
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --game) game="$2"; shift 2 ;;
    *) echo "measure-cost: unknown option $1" >&2; exit 2 ;;
  esac
done
case "$seconds$rounds" in *[!0-9]*) echo "measure-cost: --seconds and --rounds take whole numbers" >&2; exit 2 ;; esac
[ -x "$game" ] || { echo "measure-cost: no game at $game (build it first, or pass --game)" >&2; exit 1; }

need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
[ -x /usr/games/frozen-bubble ] || need+=(frozen-bubble)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi

work="$(mktemp -d)"
display=""
for n in $(seq 90 120); do
  if [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "measure-cost: no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  pkill -P $$ 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY="$display" SDL_AUDIODRIVER=dummy HOME="$work/home"
mkdir -p "$HOME"
sleep 1

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_mb() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
window_of() {  # the first window of a process, waiting for it to appear
  local w=""
  for _ in $(seq 1 100); do
    w=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1 || true)
    [ -n "$w" ] && break
    sleep 0.1
  done
  echo "$w"
}

# measure NAME SETTLE COMMAND...: starts COMMAND, waits SETTLE seconds (and
# runs the scenario's set-up), then counts its CPU over the measured seconds.
measure() {
  local name=$1 settle=$2; shift 2
  "$@" >"$work/$name.log" 2>&1 &
  local pid=$!
  local win
  win=$(window_of "$pid")
  sleep "$settle"
  case "$name" in
    ours-map)  # press the start button once loading is done, collect the day's reward, wait for the map
      xdotool mousemove --window "$win" 320 810 click 1; sleep 2
      xdotool mousemove --window "$win" 320 707 click 1; sleep 4 ;;
    peer-level)  # past the peer's level-start announcement
      xdotool key --window "$win" space 2>/dev/null || true; sleep 2 ;;
  esac
  local sweeper=""
  if [ "$name" = ours-aim ]; then
    # The player holds the mouse down and sweeps the aim across the board.
    ( xdotool mousemove --window "$win" 320 700 mousedown 1
      while :; do
        for x in 200 260 320 380 440 380 320 260; do
          xdotool mousemove --window "$win" "$x" 500; sleep 0.05
        done
      done ) &
    sweeper=$!
    sleep 1
  fi
  local t0 t1
  t0=$(cpu_ticks "$pid")
  sleep "$seconds"
  t1=$(cpu_ticks "$pid")
  local rss
  rss=$(rss_mb "$pid")
  [ -n "$sweeper" ] && kill "$sweeper" 2>/dev/null
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$name $(awk -v a="$t0" -v b="$t1" -v t="$ticks" -v s="$seconds" 'BEGIN {printf "%.4f", (b - a) / t / s}') $rss" >>"$work/results"
}

for round in $(seq 1 "$rounds"); do
  for scenario in start map level aim; do
    data="$work/data-$round-$scenario"
    mkdir -p "$data"
    case "$scenario" in
      start) measure ours-start 5 "$game" --data-dir "$data" ;;
      map)   measure ours-map 5 "$game" --data-dir "$data" ;;
      level) measure ours-level 6 "$game" --data-dir "$data" --level 1 ;;
      aim)   measure ours-aim 6 "$game" --data-dir "$data" --level 1 ;;
    esac
  done
  measure peer-menu 8 /usr/games/frozen-bubble --no-sound --no-fullscreen
  measure peer-level 8 /usr/games/frozen-bubble --no-sound --no-fullscreen --level 1
  echo "round $round of $rounds done" >&2
done

renderer=$(grep -h -m1 'renderer:' "$work"/ours-start.log 2>/dev/null || true)
awk -v renderer="$renderer" '
  { cpu[$1] = cpu[$1] " " $2; rss[$1] = rss[$1] " " $3 }
  function median(list,   n, v, i, j, t) {
    n = split(list, v, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  END {
    pm = median(cpu["peer-menu"]); pl = median(cpu["peer-level"])
    rm = median(rss["peer-menu"]); rl = median(rss["peer-level"])
    printf "%-12s %10s %10s %12s %10s %10s\n", "scenario", "cores", "RSS MB", "vs peer", "cpu ratio", "RSS ratio"
    n = split("ours-start:peer-menu ours-map:peer-menu ours-level:peer-level ours-aim:peer-level peer-menu: peer-level:", rows, " ")
    for (i = 1; i <= n; i++) {
      split(rows[i], p, ":")
      c = median(cpu[p[1]]); r = median(rss[p[1]])
      if (p[2] == "") { printf "%-12s %10.4f %10.1f\n", p[1], c, r; continue }
      pc = median(cpu[p[2]]); pr = median(rss[p[2]])
      printf "%-12s %10.4f %10.1f %12s %10.2f %10.2f\n", p[1], c, r, p[2], (pc > 0 ? c / pc : 0), (pr > 0 ? r / pr : 0)
    }
    if (renderer != "") print renderer
  }' "$work/results"
