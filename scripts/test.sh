#!/usr/bin/env bash
# Installs what the game needs, builds everything and runs every test.
#   scripts/test.sh             the normal build (build-test/)
#   scripts/test.sh --sanitize  the address + undefined-behaviour build (build-asan/)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
jobs="$(nproc)"
if [ "${1:-}" = "--sanitize" ]; then
  dir="$root/build-asan"
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DBUBBLES_SANITIZE=ON -DBUBBLES_BENCH=OFF >/dev/null
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp"
else
  dir="$root/build-test"
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$dir" -j"$jobs"
cd "$dir"
ctest --output-on-failure -j"$jobs" --timeout 300
