#!/bin/sh
# The seeded careers stay as recorded: seeds 1, 2 and 3 played for 30 years
# print the recorded summary, and their week hashes (one per game week) hash
# to the recorded value. A change of the game that is meant to change the
# careers records them again, and says why in its commit:
#   SeededCareers.sh <vezoz-player> <scratch folder> <record file> --record
# Usage: SeededCareers.sh <vezoz-player> <scratch folder> <record file>
set -u
player=$1
scratch=$2
record=$3
mode=${4:-check}
rm -rf "$scratch"
mkdir -p "$scratch"

# A failed run keeps what it made for a look; a passed one removes it.
fail() {
    echo "FAIL: $1 (what the run made is kept in $scratch)"
    exit 1
}

for seed in 1 2 3; do
    log="$scratch/seed$seed.log"
    "$player" -batchmode -nographics -drive -drive-seed $seed -drive-years 30 -drive-week-hashes > "$log" 2>&1
    status=$?
    [ $status -eq 0 ] || fail "seed $seed ended with status $status (log: $log)"
    weeks=$(grep -c '^week [0-9]* [0-9a-f]*$' "$log")
    [ "$weeks" -gt 0 ] || fail "seed $seed printed no week hashes (log: $log)"
    echo "seed $seed: $weeks weeks, week hashes $(grep '^week [0-9]* [0-9a-f]*$' "$log" | sha256sum | cut -d' ' -f1)"
    sed -n '/^career summary/,$p' "$log"
done > "$scratch/careers.txt"

if [ "$mode" = "--record" ]; then
    cp "$scratch/careers.txt" "$record"
    echo "recorded $record"
    rm -rf "$scratch"
    exit 0
fi
if ! cmp -s "$record" "$scratch/careers.txt"; then
    diff "$record" "$scratch/careers.txt" | head -40
    fail "the seeded careers differ from $record (played: $scratch/careers.txt)"
fi
rm -rf "$scratch"
echo "seeded careers as recorded"
