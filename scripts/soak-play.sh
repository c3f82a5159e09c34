#!/usr/bin/env bash
# Has the bot fire SHOTS shots across all the levels, level after level and
# round again (each round with another seed), in the address + undefined-behaviour build (build-asan/), and
# fails on any sanitizer report.
#   scripts/soak-play.sh [SHOTS]   default 10000
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
want="${1:-10000}"
dir="${BUILD:-$root/build-asan}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp"
if [ ! -x "$dir/tools/sim/bubbles-sim" ] || [ -z "${NO_BUILD:-}" ]; then
  mkdir -p "$dir"
  if ! { cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DBUBBLES_SANITIZE=ON -DBUBBLES_TESTS=OFF \
           -DBUBBLES_BENCH=OFF &&
         cmake --build "$dir" --target bubbles-sim bubbles_assets -j"${JOBS:-$(nproc)}"; } >"$dir/soak-build.log" 2>&1; then
    tail -30 "$dir/soak-build.log" >&2
    echo "soak-play: the sanitizer build failed (log: $dir/soak-build.log)" >&2
    exit 1
  fi
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
work="$(mktemp -d /tmp/bubbles-soak-play.XXXXXX)"
trap 'rm -rf "$work"' EXIT
fired=0 runs=0 passed=0 round=0
start=$SECONDS
while [ "$fired" -lt "$want" ]; do
  round=$((round + 1))
  for ((level = 1; level <= 120 && fired < want; level++)); do
    if ! "$dir/tools/sim/bubbles-sim" --levels "$level" --runs 1 --seed "$round" --trace >/dev/null 2>"$work/err"; then
      echo "soak-play: level $level round $round: the bot's game failed" >&2
      cat "$work/err" >&2
      exit 1
    fi
    if grep -qE 'runtime error|AddressSanitizer|LeakSanitizer' "$work/err"; then
      echo "soak-play: level $level round $round: sanitizer report" >&2
      cat "$work/err" >&2
      exit 1
    fi
    line="$(grep -E '^level [0-9]+ run' "$work/err" | tail -1 || true)"
    if [ -z "$line" ]; then
      # Levels run from 1 without a gap: the first one missing ends the round.
      [ "$level" -gt 1 ] || { echo "soak-play: level 1 cannot be played" >&2; exit 1; }
      break
    fi
    n="$(sed -E 's/.* fired ([0-9]+) .*/\1/' <<<"$line")"
    fired=$((fired + n))
    runs=$((runs + 1))
    grep -q ': passed ' <<<"$line" && passed=$((passed + 1))
  done
done
echo "soak-play: $fired shots in $runs levels played ($passed passed, $round round(s)) in $((SECONDS - start)) s, no sanitizer report"
