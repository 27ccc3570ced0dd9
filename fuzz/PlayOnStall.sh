#!/bin/sh
# The play-on targets see a game that stops: a save that leaves the game
# paused by the game (made here from the replay corpus' seeded save) must
# end the target with its stall report, as a crash would.
# Usage: PlayOnStall.sh <play-on fuzz target> <seeded save> <scratch folder>
set -u
target=$1
seeded=$2
scratch=$3
mkdir -p "$scratch"
sed 's/"pausedByGame":false/"pausedByGame":true/' "$seeded" > "$scratch/paused"
cmp -s "$seeded" "$scratch/paused" && { echo "FAIL: the seeded save has no pause flag to set"; exit 1; }
"$target" "$scratch/paused" > "$scratch/stall.log" 2>&1
status=$?
[ $status -ne 0 ] || { echo "FAIL: the target passed a game that never moves on"; exit 1; }
grep -q "play-on: the game stopped" "$scratch/stall.log" || { echo "FAIL: no stall report: $(tail -3 "$scratch/stall.log")"; exit 1; }
echo "the play-on target reports the stall"
