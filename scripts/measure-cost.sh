#!/usr/bin/env bash
# What the game costs a player, measured as a player pays it: the CPU share and
# memory of the real window under Xvfb, beside another bubble shooter from the
# distribution (Frozen Bubble 2) on the same display, in the same run.
#
#   scripts/measure-cost.sh [--seconds S] [--rounds N] [--game PATH]
#
# Each round measures, one after the other: our start screen, our level map,
# our level 16 (one without a lesson) left alone, the same level while the
# player aims (the mouse held down and swept to and fro), level 1 with its
# first lesson up, level 16 while shots fly (the mouse dragged and let go about
# every 0.7 s) and a replay of level 16 watched in the window (a strong bot's
# game, made by the simulator; its shots come faster and burst and drop more
# than the blind drags, so it costs more than they do, not more than live play
# of the same moves), then the peer's menu and one of the peer's
# levels. Every measurement starts the program afresh, lets it settle and counts
# its user + system time over S seconds (30 by default) from /proc/PID/stat;
# memory is the resident set at the end. Each round also times a launch: until
# the first picture is shown, until our start screen is ready and until a press
# of Play works (Play pressed every 50 ms from launch), beside the peer's launch
# to its first picture (its menu); it counts the frame gaps over 33 ms while
# a level opens from the map's start dialog, and takes the resident set on the
# first map and on the map after that level. The table gives the medians
# over the rounds (3 by default) and our figures as ratios of the peer's.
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
sim="$(dirname "$game")/tools/sim/bubbles-sim"
[ -x "$sim" ] || { echo "measure-cost: no simulator at $sim (it makes the replay watched)" >&2; exit 1; }
shots_level=16  # a level without a lesson

need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
command -v python3 >/dev/null || need+=(python3)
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
"$sim" --levels "$shots_level" --runs 1 --seed 1 --bot strong --replays "$work/replays" >/dev/null
replay=$(ls "$work"/replays/*.txt | head -1)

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

# opening DATA: from a fresh launch to the map (start button, the day's
# reward), where the resident set is taken; then level 1 from its start dialog,
# counting the frames that came more than 33 ms after the one before them (the
# game logs each) from the press of start until 8 s later; then the level is
# left (its lesson tapped away, pause, leave, yes) and the resident set is
# taken again on the map 8 s later. Records the count, the longest gap and the
# two resident sets.
opening() {
  local log="$work/ours-opening.log" start
  start=$(date +%s%N)
  BUBBLES_LOG_FRAME_GAPS=33 "$game" --data-dir "$1" >"$log" 2>&1 &
  local pid=$!
  local win
  win=$(window_of "$pid")
  tap() { xdotool mousemove --window "$win" "$1" "$2" click 1; sleep "$3"; }
  sleep 3; tap 320 810 2.5; tap 320 707 5
  local first_map
  first_map=$(rss_mb "$pid")
  tap 208 885 2.5
  local pressed=$(( ($(date +%s%N) - start) / 1000000 ))
  tap 300 612 8
  tap 320 480 2; tap 600 30 2; tap 458 495 2; tap 170 645 8
  local after_level
  after_level=$(rss_mb "$pid")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # The game's clock starts a little after launch: gaps from 200 ms before the press count.
  awk -v from=$(( pressed - 200 )) -v first="$first_map" -v after="$after_level" '
    /^frame gap/ && $6 + 0 >= from && $6 + 0 < from + 8200 { n++; if ($3 + 0 > most) most = $3 + 0 }
    END { printf "ours-opening %d %d %s %s\n", n, most, first, after }' "$log" >>"$work/openings"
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
  case "$name" in
    ours-aim)
      # The player holds the mouse down and sweeps the aim across the board.
      ( xdotool mousemove --window "$win" 320 700 mousedown 1
        while :; do
          for x in 200 260 320 380 440 380 320 260; do
            xdotool mousemove --window "$win" "$x" 500; sleep 0.05
          done
        done ) &
      sweeper=$! ;;
    ours-shots)
      # The player drags an aim and lets go, again and again.
      ( while :; do
          for x in 220 300 380 440 260 340; do
            xdotool mousemove --window "$win" 320 700 mousedown 1 mousemove --window "$win" "$x" 450 \
              sleep 0.1 mouseup 1
            sleep 0.5
          done
        done ) &
      sweeper=$! ;;
  esac
  [ -n "$sweeper" ] && sleep 1
  local t0 t1
  t0=$(cpu_ticks "$pid")
  sleep "$seconds"
  t1=$(cpu_ticks "$pid")
  local rss
  rss=$(rss_mb "$pid")
  [ -n "$sweeper" ] && { kill "$sweeper" 2>/dev/null; wait "$sweeper" 2>/dev/null || true; }
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$name $(awk -v a="$t0" -v b="$t1" -v t="$ticks" -v s="$seconds" 'BEGIN {printf "%.4f", (b - a) / t / s}') $rss" >>"$work/results"
}

# first_picture PID START: seconds from START (date +%s.%N) until the first
# window of PID shows a picture (more than 64 colours on a 32x32 sample grid).
first_picture() {
  python3 - "$1" "$2" <<'PY'
import ctypes, subprocess, sys, time
x = ctypes.cdll.LoadLibrary("libX11.so.6")
libc = ctypes.cdll.LoadLibrary("libc.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XGetImage.restype = ctypes.c_void_p
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                        ctypes.c_ulong, ctypes.c_int]
x.XGetPixel.restype = ctypes.c_ulong
x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
libc.free.argtypes = [ctypes.c_void_p]
x.XFree.argtypes = [ctypes.c_void_p]
x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
attrs = (ctypes.c_int * 64)()  # x, y, width, height, ... of XWindowAttributes
display = x.XOpenDisplay(None)
pid, start = sys.argv[1], float(sys.argv[2])
win = None
while time.time() - start < 30:
    if win is None:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", pid], capture_output=True, text=True)
        if found.stdout.split(): win = int(found.stdout.split()[0])
        else: time.sleep(0.02); continue
    x.XGetWindowAttributes(display, win, attrs)
    w, h = attrs[2], attrs[3]
    img = x.XGetImage(display, win, 0, 0, w, h, 0xFFFFFFFF, 2) if w > 32 and h > 32 else None
    if img:
        colours = {x.XGetPixel(img, i * w // 33, j * h // 33) for i in range(1, 33) for j in range(1, 33)}
        libc.free(ctypes.c_void_p(ctypes.cast(img, ctypes.POINTER(ctypes.c_void_p))[2]))  # the XImage's pixels (after width, height, xoffset, format), then the XImage
        x.XFree(ctypes.c_void_p(img))
        if len(colours) > 64:
            print("%.3f" % (time.time() - start)); sys.exit(0)
    time.sleep(0.02)
print("nan")
PY
}

# launch NAME COMMAND...: times a launch to its first picture; for our game
# also to the start screen being ready and to a press of Play working.
launch() {
  local name=$1; shift
  local start
  start=$(date +%s.%N)
  "$@" >"$work/$name.log" 2>&1 &
  local pid=$!
  local shown
  shown=$(first_picture "$pid" "$start")
  local ready=nan play=nan
  if [ "$name" = ours-launch ]; then
    local win
    win=$(window_of "$pid")
    for _ in $(seq 1 200); do
      grep -q 'start pressed' "$work/$name.log" && break
      xdotool mousemove --window "$win" 320 810 click 1 2>/dev/null || true
      sleep 0.05
    done
    ready=$(awk '/start screen ready/ {printf "%.3f", $4 / 1000; exit}' "$work/$name.log")
    play=$(awk '/start pressed/ {printf "%.3f", $3 / 1000; exit}' "$work/$name.log")
  else
    sleep 2
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$name ${shown:-nan} ${ready:-nan} ${play:-nan}" >>"$work/launches"
}

for round in $(seq 1 "$rounds"); do
  mkdir -p "$work/data-$round-launch"
  launch ours-launch "$game" --data-dir "$work/data-$round-launch"
  launch peer-launch /usr/games/frozen-bubble --no-sound --no-fullscreen
  mkdir -p "$work/data-$round-opening"
  opening "$work/data-$round-opening"
  for scenario in start map level aim lesson shots replay; do
    data="$work/data-$round-$scenario"
    mkdir -p "$data"
    case "$scenario" in
      start) measure ours-start 5 "$game" --data-dir "$data" ;;
      map)   measure ours-map 5 "$game" --data-dir "$data" ;;
      level) measure ours-level 7 "$game" --data-dir "$data" --level "$shots_level" ;;
      aim)   measure ours-aim 7 "$game" --data-dir "$data" --level "$shots_level" ;;
      lesson) measure ours-lesson 10 "$game" --data-dir "$data" --level 1 ;;  # the lesson is up by then
      shots) measure ours-shots 7 "$game" --data-dir "$data" --level "$shots_level" ;;
      replay) measure ours-replay 6 "$game" --data-dir "$data" --replay "$replay" ;;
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
    n = split("ours-start:peer-menu ours-map:peer-menu ours-level:peer-level ours-aim:peer-level ours-lesson:peer-level ours-shots:peer-level ours-replay:peer-level peer-menu: peer-level:", rows, " ")
    for (i = 1; i <= n; i++) {
      split(rows[i], p, ":")
      c = median(cpu[p[1]]); r = median(rss[p[1]])
      if (p[2] == "") { printf "%-12s %10.4f %10.1f\n", p[1], c, r; continue }
      pc = median(cpu[p[2]]); pr = median(rss[p[2]])
      printf "%-12s %10.4f %10.1f %12s %10.2f %10.2f\n", p[1], c, r, p[2], (pc > 0 ? c / pc : 0), (pr > 0 ? r / pr : 0)
    }
    if (renderer != "") print renderer
  }' "$work/results"
awk '
  { shown[$1] = shown[$1] " " $2; ready[$1] = ready[$1] " " $3; play[$1] = play[$1] " " $4 }
  function median(list,   n, v, i, j, t, m, w) {
    n = split(list, v, " "); m = 0
    for (i = 1; i <= n; i++) if (v[i] != "nan") w[++m] = v[i] + 0
    for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (w[j] < w[i]) { t = w[i]; w[i] = w[j]; w[j] = t }
    if (m == 0) return "-"
    return sprintf("%.2f", m % 2 ? w[(m + 1) / 2] : (w[m / 2] + w[m / 2 + 1]) / 2)
  }
  END {
    printf "\n%-12s %14s %18s %16s\n", "launch", "first picture s", "start screen ready s", "Play works s"
    printf "%-12s %14s %18s %16s\n", "ours", median(shown["ours-launch"]), median(ready["ours-launch"]), median(play["ours-launch"])
    printf "%-12s %14s\n", "peer", median(shown["peer-launch"])
  }' "$work/launches"
awk '{ counts = counts " " $2; longest = longest " " $3; first = first " " $4; after = after " " $5 }
  END {
    printf "\nlevel 1 opened from the start dialog, frame gaps over 33 ms per round:%s; longest ms:%s\n", counts, longest
    printf "RSS MB at the first map:%s; on the map after level 1:%s\n", first, after
  }' "$work/openings"
