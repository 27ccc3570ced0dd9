#!/bin/sh
# The player's driven careers replay: one seed played twice prints the same
# summary and the same week hashes, another seed plays another career, and a
# game saved after a year and loaded twice plays on alike; a run's summary
# is the last thing it prints.
# Usage: PlayerCareerCheck.sh <vezoz-player> <scratch folder>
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

# Plays one career; its summary (and week hashes) go to the named file.
play() {
    out=$1
    shift
    "$player" -batchmode -nographics -drive "$@" > "$scratch/$out.log" 2>&1
    status=$?
    [ $status -eq 0 ] || fail "the career of $out ended with status $status (log: $scratch/$out.log)"
    sed -n '/^career summary/,/^bankrupt:/p;/^week [0-9]* [0-9a-f]*$/p' "$scratch/$out.log" > "$scratch/$out.txt"
    grep -q '^career summary' "$scratch/$out.txt" || fail "the career of $out printed no summary"
}

play first -drive-seed 3 -drive-years 3 -drive-week-hashes
play second -drive-seed 3 -drive-years 3 -drive-week-hashes
cmp -s "$scratch/first.txt" "$scratch/second.txt" || fail "one seed played twice differs: $(diff "$scratch/first.txt" "$scratch/second.txt" | head -5)"
grep -q 'games released: [1-9]' "$scratch/first.txt" || fail "three years released no game"

play other -drive-seed 4 -drive-years 3
# The summary is the last thing a run prints (as make run shows it): no
# log line of the shutdown follows it.
last=$(tail -n 1 "$scratch/other.log")
case "$last" in
bankrupt:*) ;;
*) fail "the run printed after its summary: $last" ;;
esac
sed -n '/^career summary/,/^bankrupt:/p' "$scratch/first.txt" > "$scratch/first-summary.txt"
cmp -s "$scratch/first-summary.txt" "$scratch/other.txt" && fail "another seed played the same career"

# The save lives in the run's data folder, which the later runs share.
play saving -drive-seed 3 -drive-years 2 -drive-save-at 1 -drive-save-slot resume -drive-data "$scratch/home"
[ -n "$(ls -A "$scratch/home/data" 2>/dev/null)" ] || fail "the saving career left no file in its data folder"
cp -r "$scratch/home" "$scratch/home2"
play resumed1 -drive-seed 3 -drive-years 2 -drive-load resume -drive-data "$scratch/home"
play resumed2 -drive-seed 3 -drive-years 2 -drive-load resume -drive-data "$scratch/home2"
cmp -s "$scratch/resumed1.txt" "$scratch/resumed2.txt" || fail "two loads of one save differ: $(diff "$scratch/resumed1.txt" "$scratch/resumed2.txt" | head -5)"

cat "$scratch/first.txt" | sed -n '/^career summary/,/^bankrupt:/p'
rm -rf "$scratch"
echo "careers replay"
