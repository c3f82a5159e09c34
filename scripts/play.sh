#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it. Extra arguments go to the game.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DBUBBLES_TESTS=OFF -DBUBBLES_BENCH=OFF >/dev/null
cmake --build "$root/build" --target bubbles -j"$(nproc)"
exec "$root/build/bubbles" "$@"
