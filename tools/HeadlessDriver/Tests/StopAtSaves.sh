#!/bin/sh
# The driver's stop switch makes a test's starting save: a seeded career
# played to a game week, and in other runs to a flow state (also one of a
# screen the driver answers itself, the stage's choices), ends with
# status 0 and the game's own save in the named slot; two runs write the
# same bytes; the save loads and plays on (also one made at the release
# report); a moment that never comes within
# the run's years ends with status 1 and names it.
# Usage: StopAtSaves.sh <vezoz-player> <scratch folder>
set -u
player=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"

# A failed run keeps what it made for a look; a passed one removes it.
fail() {
    echo "FAIL: $1 (what the run made is kept in $scratch)"
    exit 1
}

stop() { # <run name> <moment>
    "$player" -batchmode -nographics -drive -drive-seed 4 -drive-years 2 -drive-stop-at "$2" -drive-save-slot start \
        -drive-data "$scratch/$1" > "$scratch/$1.log" 2>&1 || fail "the run to $2 failed (log: $scratch/$1.log)"
    grep -q "^stopped at $2 (game week [0-9]*), saved in slot start$" "$scratch/$1.log" || fail "the run to $2 did not say where it stopped"
    [ -s "$scratch/$1/data/vezoz3d/start.txt" ] || fail "the run to $2 saved nothing in slot start"
}

for moment in 30 StartState ChoicesState; do
    stop "$moment-a" "$moment"
    stop "$moment-b" "$moment"
    for f in start.txt slot_start.txt; do
        cmp -s "$scratch/$moment-a/data/vezoz3d/$f" "$scratch/$moment-b/data/vezoz3d/$f" || fail "two runs to $moment saved different $f"
    done
    echo "$moment: $(wc -c < "$scratch/$moment-a/data/vezoz3d/slot_start.txt") bytes saved alike twice"
done
grep -q '"week":30\.0' "$scratch/30-a/data/vezoz3d/slot_start.txt" || fail "the save of the run to week 30 is not of week 30"

"$player" -batchmode -nographics -drive -drive-seed 4 -drive-years 1 -drive-load start -drive-data "$scratch/30-a" \
    > "$scratch/loaded.log" 2>&1 || fail "the save made at week 30 does not load and play on (log: $scratch/loaded.log)"

# Saved with the release report open, the game comes back to that report,
# releases its game once and goes on to the next ones.
stop release ReleaseState
"$player" -batchmode -nographics -drive -drive-seed 4 -drive-years 1 -drive-load start -drive-data "$scratch/release" \
    > "$scratch/release-loaded.log" 2>&1 || fail "the save made at the release report does not load (log: $scratch/release-loaded.log)"
releases=$(grep -c '^  week [0-9]*: "' "$scratch/release-loaded.log")
[ "$releases" -ge 2 ] || fail "the save made at the release report does not play on past its release (log: $scratch/release-loaded.log)"
[ -z "$(grep '^  week [0-9]*: "' "$scratch/release-loaded.log" | cut -d: -f1 | uniq -d)" ] ||
    fail "the save made at the release report releases two games in one week (log: $scratch/release-loaded.log)"
echo "ReleaseState: $releases games released after the load"

"$player" -batchmode -nographics -drive -drive-seed 4 -drive-years 1 -drive-stop-at ScreenState28 -drive-data "$scratch/never" \
    > "$scratch/never.log" 2>&1
status=$?
[ $status -eq 1 ] || fail "a moment that never comes ended with status $status"
grep -q "the moment ScreenState28 never came within -drive-years 1" "$scratch/never.log" || fail "a moment that never comes is not named"
rm -rf "$scratch"
echo "stop-at saves replay"
