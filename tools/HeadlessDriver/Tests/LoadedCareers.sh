#!/bin/sh
# A loaded game plays on: seeds 1 to 3 saved after two years and loaded
# release games in the three years after the load. And the driver's data
# switches do what the user asked: a relative -drive-data folder is taken
# from the working directory, and loading a slot that holds no save ends
# with status 1 and says so.
# Usage: LoadedCareers.sh <vezoz-player> <scratch folder>
set -u
player=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"

fail() {
    echo "FAIL: $1"
    exit 1
}

released() { sed -n 's/^games released: //p' "$1"; }

for seed in 1 2 3; do
    home="$scratch/seed$seed"
    "$player" -batchmode -nographics -drive -drive-seed $seed -drive-years 2 -drive-save-at 2 -drive-save-slot two -drive-data "$home" \
        > "$scratch/saved$seed.log" 2>&1 || fail "the saving career of seed $seed failed (log: $scratch/saved$seed.log)"
    "$player" -batchmode -nographics -drive -drive-seed $seed -drive-years 3 -drive-load two -drive-data "$home" \
        > "$scratch/loaded$seed.log" 2>&1 || fail "the loaded career of seed $seed failed (log: $scratch/loaded$seed.log)"
    before=$(released "$scratch/saved$seed.log")
    after=$(released "$scratch/loaded$seed.log")
    [ -n "$before" ] && [ -n "$after" ] || fail "seed $seed printed no summary"
    [ "$after" -gt "$before" ] || fail "seed $seed released nothing in the three years after its load ($before games before, $after after)"
    echo "seed $seed: $before games at the save, $after three years after the load"
done

# A relative data folder, with a home folder that must stay untouched.
mkdir -p "$scratch/cwd" "$scratch/home"
(cd "$scratch/cwd" && HOME="$scratch/home" XDG_DATA_HOME= "$player" -batchmode -nographics -drive -drive-years 1 -drive-save-at 1 -drive-data here \
    > "$scratch/relative.log" 2>&1) || fail "the career with a relative data folder failed (log: $scratch/relative.log)"
[ -n "$(ls -A "$scratch/cwd/here/data" 2>/dev/null)" ] || fail "the relative data folder holds no data"
[ -z "$(ls -A "$scratch/home" 2>/dev/null)" ] || fail "the run wrote into the home folder: $(ls -A "$scratch/home")"

"$player" -batchmode -nographics -drive -drive-load nothing -drive-data "$scratch/empty" > "$scratch/empty.log" 2>&1
status=$?
[ $status -eq 1 ] || fail "loading an empty slot ended with status $status"
grep -q "no saved game in slot 'nothing'" "$scratch/empty.log" || fail "loading an empty slot did not say so: $(tail -3 "$scratch/empty.log")"
echo "loaded careers play on"
