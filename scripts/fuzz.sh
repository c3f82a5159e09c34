#!/usr/bin/env bash
# Builds the fuzz targets with clang (build-fuzz/, -DBUBBLES_FUZZ=ON) and runs
# each for SECONDS (default 60), starting from its seed corpus in
# tests/fuzz/corpus/<target>; new inputs go to build-fuzz/corpus/<target>, and
# every crash, timeout or out-of-memory input to build-fuzz/crashes/.
# Prints one line per target: seconds, executions, faults found.
#   scripts/fuzz.sh [--parallel] [SECONDS] [TARGET...]
# --parallel runs the targets side by side, each as one low-priority process
# (nice 19, one job), instead of one after another; the table comes at the end.
# Each run's log is build-fuzz/fuzz_<target>.log.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
parallel=0
if [ "${1:-}" = --parallel ]; then
  parallel=1
  shift
fi
seconds="${1:-60}"
case "$seconds" in
  '' | *[!0-9]*) echo "fuzz.sh: SECONDS must be a whole number, not '$seconds'" >&2; exit 2 ;;
esac
shift || true
all=(level_text string_table plist tmx bmfont input_script save_json image replay_file)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
for t in "${targets[@]}"; do
  [[ " ${all[*]} " == *" $t "* ]] || { echo "fuzz.sh: no fuzz target '$t' (targets: ${all[*]})" >&2; exit 2; }
done
dir="$root/build-fuzz"
command -v clang++ >/dev/null || { echo "fuzz.sh: needs clang (apt-get install clang)" >&2; exit 1; }
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUBBLES_FUZZ=ON \
  -DBUBBLES_TESTS=OFF -DBUBBLES_BENCH=OFF >/dev/null || exit 1
cmake --build "$dir" -j"${JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}" >/dev/null || exit 1
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# Leaks of the libraries' own start-up are not what these runs look for.
export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$dir/crashes"

run() {
  local t="$1" corpus="$dir/corpus/$1"
  mkdir -p "$corpus"
  # -fork=1 keeps one fuzzing process going past a crash, so one run counts
  # every fault it meets.
  ${nice_cmd[@]+"${nice_cmd[@]}"} "$dir/tests/fuzz/fuzz_$t" "$corpus" "$root/tests/fuzz/corpus/$t" -max_total_time="$seconds" \
    -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$dir/crashes/$t-" >"$dir/fuzz_$t.log" 2>&1
}

nice_cmd=()
if [ $parallel = 1 ]; then
  nice_cmd=(nice -n 19)
  pids=()
  for t in "${targets[@]}"; do
    run "$t" &
    pids+=($!)
  done
  wait "${pids[@]}"
else
  for t in "${targets[@]}"; do run "$t"; done
fi

printf '%-14s %8s %12s %s\n' target seconds executions 'out-of-memory/timeouts/crashes'
status=0
for t in "${targets[@]}"; do
  log="$dir/fuzz_$t.log"
  total="$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')"
  faults="$(grep -oE 'oom/timeout/crash: [0-9]+/[0-9]+/[0-9]+' "$log" | tail -1 | cut -d' ' -f2)"
  # The last job may run past the limit: the time it really took.
  took="$(grep -oE 'exiting: [0-9]+ time: [0-9]+s' "$log" | tail -1 | grep -oE '[0-9]+s$' | tr -d s)"
  printf '%-14s %8s %12s %s\n' "$t" "${took:-$seconds}" "${total:-0}" "${faults:-0/0/0}"
  [ "${faults:-0/0/0}" = 0/0/0 ] || status=1
done
exit $status
