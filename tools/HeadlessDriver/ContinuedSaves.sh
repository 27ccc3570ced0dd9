#!/bin/sh
# Saves made anywhere continue exactly: for seeds 1 to 6 and the four
# strategies, the career is played uninterrupted once, then saved at points
# of every kind (after whole years, at game weeks, at the first question
# asking for 1, 2 or 3 replies, and at flow states the game enters) and
# continued from each save; every week's record after the load must be the
# uninterrupted career's. A point the career never reaches (a question or a
# screen it does not show) is counted apart. Prints one line per point and
# the count at the end; status 1 when any point differs.
# Usage: ContinuedSaves.sh <vezoz-player> <scratch folder> [jobs (default 4)] [seeds (default "1 2 3 4 5 6")] [years (default 30)] [played-on]
# With played-on, the data folder plays on after each save before it is
# loaded: another company's three years in a slot of its own (the folder's
# seen hints and settings move on; the save must continue as it would have).
# (the test suite runs two seeds over ten years: the points past them are
# counted as never reached; by hand, the whole set).
set -u
player=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
scratch=$2
jobs=${3:-4}
seeds=${4:-1 2 3 4 5 6}
rm -rf "$scratch"
mkdir -p "$scratch"
export SDL_AUDIODRIVER=dummy

years=${5:-30}
playedOn=${6:-}
hashes() { grep '^week [0-9]* [0-9a-f]*$' "$1"; }

# The points of each career: the moments in turn, so that every kind comes
# up for several seeds and strategies.
moments="save-at:1 stop-at:replies:2 stop-at:ReviewState stop-at:replies:1 save-at:4 stop-at:NoticeState02 stop-at:97
stop-at:ChoicesState stop-at:replies:3 stop-at:ReleaseState stop-at:StartState stop-at:250 stop-at:NoticeState15 save-at:9
stop-at:replies:2 stop-at:MidYearEventState stop-at:CoverState stop-at:StaffSearchState stop-at:NoticeState01 stop-at:412"
set -- $moments
count=$#

# One career played whole: <seed> <strategy>
whole() {
    dir="$scratch/$1-$2"
    mkdir -p "$dir"
    "$player" -batchmode -nographics -drive -drive-seed $1 -drive-strategy $2 -drive-years $years -drive-week-hashes -drive-data "$dir/whole" \
        > "$dir/whole.log" 2>&1 || { echo "FAIL: the uninterrupted career of seed $1 ($2) failed"; return 1; }
    hashes "$dir/whole.log" > "$dir/whole.hashes"
}

# One point: <seed> <strategy> <save-at:N | stop-at:MOMENT>
point() {
    seed=$1 strategy=$2 at=$3
    name=${at#*:}
    dir="$scratch/$seed-$strategy"
    home="$dir/$(echo "$at" | tr ':' '-')"
    case $at in
        save-at:*) saving="-drive-years $name -drive-save-at $name" ;;
        stop-at:*) saving="-drive-years $years -drive-stop-at $name" ;;
    esac
    "$player" -batchmode -nographics -drive -drive-seed $seed -drive-strategy $strategy $saving -drive-save-slot point -drive-data "$home" \
        > "$home.saved.log" 2>&1
    status=$?
    if [ $status -ne 0 ]; then
        if grep -q "never came within" "$home.saved.log"; then
            echo "UNREACHED: seed $seed $strategy $at"
            return 0
        fi
        echo "FAIL: seed $seed $strategy $at: the saving run ended with status $status (log: $home.saved.log)"
        return 0
    fi
    [ -f "$home/data/vezoz3d/slot_point.txt" ] || { echo "FAIL: seed $seed $strategy $at: no save written"; return 0; }
    if [ "$playedOn" = played-on ]; then
        "$player" -batchmode -nographics -drive -drive-seed $((seed + 10)) -drive-strategy $strategy -drive-years 3 -drive-save-slot other -drive-data "$home" \
            > "$home.other.log" 2>&1 || { echo "FAIL: seed $seed $strategy $at: the other company's career in the folder failed (log: $home.other.log)"; return 0; }
    fi
    "$player" -batchmode -nographics -drive -drive-seed $seed -drive-strategy $strategy -drive-years $years -drive-load point -drive-week-hashes \
        -drive-data "$home" > "$home.loaded.log" 2>&1 || { echo "FAIL: seed $seed $strategy $at: the loaded run failed (log: $home.loaded.log)"; return 0; }
    hashes "$home.loaded.log" > "$home.hashes"
    first=$(head -1 "$home.hashes" | cut -d' ' -f2)
    tail -n +2 "$home.hashes" > "$home.after"
    sed -n "/^week $first /,\$p" "$dir/whole.hashes" | tail -n +2 > "$home.expected"
    lines=$(wc -l < "$home.expected")
    [ "$(wc -l < "$home.after")" -lt "$lines" ] && lines=$(wc -l < "$home.after")
    head -n "$lines" "$home.after" > "$home.after.cut"
    head -n "$lines" "$home.expected" > "$home.expected.cut"
    if [ "$lines" -eq 0 ]; then
        echo "FAIL: seed $seed $strategy $at (week $first): no week to compare after the load"
    elif cmp -s "$home.expected.cut" "$home.after.cut"; then
        echo "SAME: seed $seed $strategy $at (week $first): $lines weeks as the uninterrupted career"
    else
        echo "FAIL: seed $seed $strategy $at (week $first): differs from $(diff "$home.expected.cut" "$home.after.cut" | sed -n 's/^< week \([0-9]*\) .*/week \1/p' | head -1)"
    fi
}

i=0
list=""
for seed in $seeds; do
    for strategy in default best-fit worst-fit reckless; do
        list="$list $seed:$strategy"
    done
done
# The whole careers, then the points, a few at a time.
for career in $list; do
    seed=${career%%:*} strategy=${career#*:}
    whole $seed $strategy &
    i=$((i + 1))
    [ $((i % jobs)) -eq 0 ] && wait
done
wait
n=0
for career in $list; do
    seed=${career%%:*} strategy=${career#*:}
    for k in 1 2 3; do
        eval "at=\${$(((n * 3 + k - 1) % count + 1))}"
        point $seed $strategy "$at" >> "$scratch/points.txt" &
        i=$((i + 1))
        [ $((i % jobs)) -eq 0 ] && wait
    done
    n=$((n + 1))
done
wait
sort -t: -k1,1 "$scratch/points.txt"
same=$(grep -c '^SAME' "$scratch/points.txt")
failed=$(grep -c '^FAIL' "$scratch/points.txt")
unreached=$(grep -c '^UNREACHED' "$scratch/points.txt")
echo "$same points continue exactly, $failed differ or fail, $unreached never reached"
[ "$failed" -eq 0 ] && [ "$same" -gt 0 ]
