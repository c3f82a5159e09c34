#!/usr/bin/env bash
# Kills the bot-driven game with SIGKILL at random moments, N times, while it
# plays levels and writes their results, and checks after each kill that the
# save still opens and that no progress went backwards (the level reached, each
# level's stars and pass count).
#   scripts/soak-save.sh [N]          N kills (default 1000), the build in build/
#   BUILD=dir scripts/soak-save.sh N  another build directory
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kills="${1:-1000}"
build="${BUILD:-$root/build}"
sim="$build/tools/sim/bubbles-sim"
game="$build/bubbles"
for exe in "$sim" "$game"; do
  [ -x "$exe" ] || { echo "soak-save: $exe is missing; build first" >&2; exit 1; }
done
work="$(mktemp -d /tmp/bubbles-soak-save.XXXXXX)"
trap 'rm -rf "$work"' EXIT
data="$work/data"
mkdir -p "$data"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
before="$work/before.json"
echo '{}' >"$before"
start=$SECONDS
for ((i = 1; i <= kills; i++)); do
  "$sim" --levels 1-120 --runs 1 --seed "$i" --data-dir "$data" >/dev/null 2>"$work/sim.err" &
  pid=$!
  # 0.05 to 2.5 s: from inside start-up to several finished levels.
  sleep "$(printf '%d.%03d' $((RANDOM % 3)) $((RANDOM % 1000)))"
  sleep 0.05
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if ! "$game" --data-dir "$data" --export-save "$work/after.json" >/dev/null 2>"$work/export.err"; then
    echo "soak-save: kill $i: the save does not open:" >&2
    cat "$work/export.err" >&2
    exit 1
  fi
  if ! python3 - "$before" "$work/after.json" <<'PY'
import json, sys
old, new = (json.load(open(p)) for p in sys.argv[1:3])
def levels(s): return {l["ID"]: l for l in s.get("levels", [])}
faults = []
if old and new["user"]["Level"] < old["user"]["Level"]:
    faults.append("level reached %d -> %d" % (old["user"]["Level"], new["user"]["Level"]))
for lid, l in levels(old).items():
    n = levels(new).get(lid)
    if n is None:
        faults.append("level %d's result is gone" % lid)
        continue
    for key in ("Star", "PassCount"):
        if n[key] < l[key]:
            faults.append("level %d %s %d -> %d" % (lid, key, l[key], n[key]))
if faults:
    print("; ".join(faults), file=sys.stderr)
    sys.exit(1)
PY
  then
    echo "soak-save: kill $i: progress went backwards" >&2
    exit 1
  fi
  cp "$work/after.json" "$before"
done
python3 - "$before" "$kills" "$((SECONDS - start))" <<'PY'
import json, sys
s = json.load(open(sys.argv[1]))
lv = s.get("levels", [])
print("soak-save: %s kills in %s s, save opened after every one; at the end: level reached %d, "
      "%d level results, %d stars, %d passes" % (sys.argv[2], sys.argv[3], s["user"]["Level"], len(lv),
      sum(l["Star"] for l in lv), sum(l["PassCount"] for l in lv)))
PY
