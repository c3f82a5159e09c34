#!/usr/bin/env bash
# Runs one aarch64 program of the cross build under qemu, with the arm64
# sysroot that scripts/test-arm64.sh made as its library prefix:
#   scripts/run-arm64.sh build-arm64/bubbles --headless --replay FILE
# BUBBLES_ARM64_SYSROOT names another sysroot.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
sysroot="${BUBBLES_ARM64_SYSROOT:-$root/build-arm64/sysroot}"
if [ $# -eq 0 ]; then
  echo "usage: scripts/run-arm64.sh PROGRAM [ARGS...]" >&2
  exit 2
fi
[ -d "$sysroot/usr/lib/aarch64-linux-gnu" ] || { echo "run-arm64: no arm64 sysroot at $sysroot (run scripts/test-arm64.sh)" >&2; exit 2; }
command -v qemu-aarch64 >/dev/null || { echo "run-arm64: qemu-aarch64 is not installed (apt-get install qemu-user)" >&2; exit 2; }
exec qemu-aarch64 -L "$sysroot" "$@"
