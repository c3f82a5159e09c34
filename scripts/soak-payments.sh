#!/usr/bin/env bash
# Kills every flow that pays or spends with SIGKILL at each of its writes and
# syncs to the save, one kill per run, then opens the save as the next launch
# would and checks it is exactly the save from before the payment or the one
# after it: nothing paid without its goods, nothing given without its payment.
# The flows are the RefusedWriteTest.EachPaymentLandsWithWhatItBuys cases,
# driven through the real dialogs; a run without a kill counts a flow's points.
#   scripts/soak-payments.sh [FLOW...]     the build in build/ (BUILD=dir for another)
# Prints one line per flow: its kill points and how many ended before / after.
# A prop bought in a level is used at once, in a write of its own after the
# purchase: a kill between the two leaves it paid for and still in stock, which
# is a whole state too ("bought, not used").
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD:-$root/build}"
tests="$build/tests/test_play"
game="$build/bubbles"
for exe in "$tests" "$game"; do
  [ -x "$exe" ] || { echo "soak-payments: $exe is missing; build first" >&2; exit 1; }
done
command -v cc >/dev/null || { echo "soak-payments: needs a C compiler for the kill shim" >&2; exit 1; }
work="$(mktemp -d /tmp/bubbles-soak-payments.XXXXXX)"
trap 'rm -rf "$work"' EXIT
cc -shared -fPIC -O1 -o "$work/kill.so" "$root/scripts/kill-at-write.c" -ldl
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
flows=("$@")
[ ${#flows[@]} -gt 0 ] || flows=("gate" "daily reward" "result" "card flip" "start button" "coin start item"
                                 "diamond start item" "prop in a level")
filter='--gtest_filter=RefusedWriteTest.EachPaymentLandsWithWhatItBuys'
status=0
for flow in "${flows[@]}"; do
  ref="$work/ref"
  rm -rf "$ref" && mkdir -p "$ref"
  if ! BUBBLES_PAYFLOW="$flow" BUBBLES_PAYFLOW_OUT="$ref" BUBBLES_KILL_COUNT="$ref/count" LD_PRELOAD="$work/kill.so" \
      "$tests" "$filter" >"$ref/log" 2>&1; then
    echo "soak-payments: $flow: the flow fails without a kill:" >&2
    tail -20 "$ref/log" >&2
    exit 1
  fi
  rm -rf "$(cat "$ref/data-dir")"
  points="$(cat "$ref/count")"
  before=0 after=0 bought=0
  for ((n = 1; n <= points; n++)); do
    run="$work/run"
    rm -rf "$run" && mkdir -p "$run"
    # In a subshell of its own, so the shell's word of the kill goes to the log too.
    (BUBBLES_PAYFLOW="$flow" BUBBLES_PAYFLOW_OUT="$run" BUBBLES_KILL_AT="$n" LD_PRELOAD="$work/kill.so" \
      "$tests" "$filter") >"$run/log" 2>&1 || true
    data="$(cat "$run/data-dir")"
    if ! "$game" --data-dir "$data" --export-save "$run/now.json" >/dev/null 2>"$run/export.err"; then
      echo "soak-payments: $flow, kill $n of $points: the save does not open:" >&2
      cat "$run/export.err" >&2
      status=1
      continue
    fi
    rm -rf "$data"
    verdict="$(python3 - "$run/before.json" "$ref/after.json" "$run/now.json" "$flow" <<'PY'
import json, sys
def state(s):
    return s["user"], sorted(map(json.dumps, s["levels"])), sorted(map(json.dumps, s["props"]))
def unused(s):
    # The save after the purchase with its one use given back to the stock.
    s = json.loads(json.dumps(s))
    used = [p for p in s["props"] if p["PCount"] >= 0]
    states = []
    for p in used:
        p["PCount"] += 1
        states.append(state(s))
        p["PCount"] -= 1
    return states
saves = [json.load(open(p)) for p in sys.argv[1:4]]
before, after, now = (state(s) for s in saves)
if now == before: print("before")
elif now == after: print("after")
elif sys.argv[4] == "prop in a level" and now in unused(saves[1]): print("bought")
else:
    changed = {k: (before[0][k], now[0][k], after[0][k]) for k in now[0] if not before[0][k] == now[0][k] == after[0][k]}
    print("neither: before/now/after " + json.dumps(changed) + (" levels or props differ" if not changed else ""))
PY
)"
    case "$verdict" in
      before) before=$((before + 1)) ;;
      after) after=$((after + 1)) ;;
      bought) bought=$((bought + 1)) ;;
      *) echo "soak-payments: $flow, kill $n of $points: $verdict" >&2; status=1 ;;
    esac
  done
  echo "soak-payments: $flow: $points kill points, the save as before at $before, as after at $after$( ((bought)) && echo ", bought and not used at $bought")"
done
exit $status
