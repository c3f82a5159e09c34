#!/usr/bin/env bash
# The fixed benchmarks that set the game's cost beside a floor (raw SDL, plain
# decoding, a key derived once), each run as a separate process RUNS times,
# with the ratio every run gave and how far the runs lie apart, so a figure
# can be told from the noise of a busy machine.
#
#   scripts/bench-ratios.sh [BUILD_DIR] [RUNS]     (defaults: build, 3)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-3}"
case "$runs" in '' | *[!0-9]*) echo "bench-ratios: RUNS is a whole number" >&2; exit 2 ;; esac
benches=(engine/bench_engine_frame engine/bench_engine_assetload persistence/bench_persistence
         screen/bench_screen play/bench_play map/bench_map)
for b in "${benches[@]}"; do
  [ -x "$build/bench/$b" ] || { echo "bench-ratios: no $build/bench/$b (build the benchmarks first)" >&2; exit 1; }
done
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for run in $(seq 1 "$runs"); do
  for b in "${benches[@]}"; do
    # Only the benchmarks that report a ratio.
    "$build/bench/$b" --benchmark_format=json 2>/dev/null |
      awk -v run="$run" '
        /"name":/ { name = $0; sub(/.*"name": *"/, "", name); sub(/".*/, "", name) }
        /"ratio":/ { v = $0; sub(/.*"ratio": */, "", v); sub(/[^0-9.eE+-].*/, "", v); print name, run, v }' >>"$out/ratios"
  done
  echo "run $run of $runs done" >&2
done
awk -v runs="$runs" '
  { r[$1, $2] = $3; if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 } }
  END {
    printf "%-44s", "benchmark"
    for (k = 1; k <= runs; k++) printf " %8s", "run " k
    printf " %8s\n", "spread"
    for (i = 1; i <= n; i++) {
      name = order[i]; lo = 1e30; hi = -1e30
      printf "%-44s", name
      for (k = 1; k <= runs; k++) {
        v = r[name, k]
        if (v == "") { printf " %8s", "-"; continue }
        printf " %8.3f", v
        if (v + 0 < lo) lo = v + 0
        if (v + 0 > hi) hi = v + 0
      }
      # The spread: (largest - smallest) / smallest.
      printf " %7.1f%%\n", (lo > 0 ? (hi - lo) / lo * 100 : 0)
    }
  }' "$out/ratios"
