#!/usr/bin/env bash
# Many games of the random player, in parallel: one process per job, each with
# its own range of seeds (game i plays seed FIRST+i). Prints every broken game
# (seed, frame, invariant, last actions) and one line at the end:
#   monkey: 10000 games, 0 broke an invariant
# and exits non-zero when any broke (a crashed process counts its unplayed games
# as broken and names the seed it died on).
#
#   scripts/monkey.sh [GAMES]        (default 1000)
# Environment: BUILD (default build), JOBS (default: the cores), FIRST (first
# seed, default 1), MONKEY_FRAMES (frames a game, default 1800).
# One seed again, with every action printed:
#   MONKEY_SEED=S build/tests/monkey/test_monkey
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
games="${1:-1000}"
build="${BUILD:-$root/build}"
jobs="${JOBS:-$(nproc)}"
first="${FIRST:-1}"
export MONKEY_FRAMES="${MONKEY_FRAMES:-1800}"
for n in "$games" "$jobs" "$first"; do
  case "$n" in '' | *[!0-9]*) echo "monkey: GAMES, JOBS and FIRST are whole numbers" >&2; exit 2 ;; esac
done
[ "$jobs" -ge 1 ] || jobs=1
bin="$build/tests/monkey/test_monkey"
[ -x "$bin" ] || { echo "monkey: no $bin (build the tests first)" >&2; exit 1; }
out="$(mktemp -d "${TMPDIR:-/tmp}/bubbles-monkey.XXXXXX")"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$out"
}
trap cleanup EXIT

per=$(( (games + jobs - 1) / jobs ))
start="$first" left="$games" j=0
while [ "$left" -gt 0 ]; do
  n=$(( left < per ? left : per ))
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy MONKEY_GAMES="$n" MONKEY_FIRST_SEED="$start" \
    "$bin" --gtest_filter='MonkeyTest.RandomGamesBreakNoInvariant' --gtest_brief=1 \
    >"$out/$j.out" 2>"$out/$j.err" &
  pids+=("$!")
  echo "$start $n" >"$out/$j.range"
  start=$(( start + n )) left=$(( left - n )) j=$(( j + 1 ))
done

played=0 broke=0
for i in $(seq 0 $(( j - 1 ))); do
  rc=0
  wait "${pids[$i]}" || rc=$?
  read -r s n <"$out/$i.range"
  line="$(grep -h '^monkey-batch: ' "$out/$i.out" | tail -1 || true)"
  if [ -n "$line" ]; then
    g="$(echo "$line" | awk '{print $2}')" b="$(echo "$line" | awk '{print $4}')"
    played=$(( played + g )) broke=$(( broke + b ))
    grep -h -A24 '^monkey: seed ' "$out/$i.err" | grep -v '^--$' || true
  else
    # The process died: the crash report names its game; the games after it
    # were never played and the crashed one broke.
    echo "monkey: the process for seeds $s..$(( s + n - 1 )) ended with status $rc before its summary:"
    grep -h -A24 '^monkey: seed ' "$out/$i.err" | grep -v '^--$' | head -60 || true
    tail -5 "$out/$i.err" | sed 's/^/  /'
    g="$(sed -n 's/^monkey: seed [0-9-]* game \([0-9]*\) .*crashed.*/\1/p' "$out/$i.err" | tail -1)"
    b="$(grep -c '^monkey: seed .* broke at' "$out/$i.err" || true)"
    played=$(( played + ${g:-1} )) broke=$(( broke + b + 1 ))
  fi
done
pids=()
echo "monkey: $played games, $broke broke an invariant"
[ "$broke" -eq 0 ]
