#!/bin/sh
# Service games in play: the best-fit player makes one once the creation
# panel's option is researched and the team makes the large size well,
# runs it with its weekly running costs and withdraws it once a week loses
# money; its summary line names the running costs and the withdrawal week.
# - Seed 8 played directly for 15 years: a service game with running costs
#   that was withdrawn after its release, its cost holding the running costs.
# - The same career stopped at week 560 and continued by taps for three
#   years: the option is tapped on the creation panel, the game's sales card
#   opened and its withdrawal button tapped, the question answered yes.
# Usage: ServiceGames.sh <vezoz-player> <scratch folder>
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

# <summary>: "release cost running weeks withdrawn" of each withdrawn service game.
withdrawn() {
    awk '/^  week [0-9]*: "/ { sub(/^  week /, ""); sub(/:.*/, ""); release = $0 }
         /^    size / { cost = $0; sub(/.*, cost /, "", cost); sub(/,.*/, "", cost) }
         /^    service game: running costs [0-9]* over [0-9]* weeks, withdrawn in week [0-9]*$/ { print release, cost, $5, $7, $12 }' "$1"
}

check() { # <summary> <what>: one withdrawn service game at least, each as it should be
    games=$(withdrawn "$1")
    [ -n "$games" ] || fail "$2 made no service game it withdrew: $(grep -c 'service game:' "$1") service games (summary: $1)"
    echo "$games" | while read -r release cost running weeks week; do
        [ "$running" -gt 0 ] || fail "$2: the service game of week $release ran no costs"
        [ "$week" -gt "$release" ] || fail "$2: the service game of week $release was withdrawn in week $week"
        [ "$cost" -gt "$running" ] || fail "$2: the service game of week $release cost $cost, its running costs $running"
        echo "$2: a service game of week $release ran $weeks weeks at running costs of $running, withdrawn in week $week"
    done || exit 1
}

"$player" -batchmode -nographics -drive -drive-seed 8 -drive-years 15 -drive-strategy best-fit > "$scratch/direct.log" 2>&1 ||
    fail "the direct career failed (log: $scratch/direct.log)"
sed -n '/^career summary/,$p' "$scratch/direct.log" > "$scratch/direct.summary"
check "$scratch/direct.summary" "the direct career"

run="$scratch/taps"
"$player" -batchmode -nographics -drive -drive-seed 8 -drive-strategy best-fit -drive-stop-at 560 -drive-save-slot autosave -drive-data "$run" \
    > "$scratch/stop.log" 2>&1 || fail "the direct run to week 560 failed (log: $scratch/stop.log)"
VZ_DRIVE_TAPS_TRACE=1 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "$player" -offscreen -drive -drive-taps -drive-seed 8 -drive-strategy best-fit \
    -drive-years 3 -drive-data "$run" > "$scratch/taps.log" 2> "$scratch/taps.trace"
status=$?
[ $status -eq 0 ] || fail "the tapped years ended with status $status: $(grep -- '-drive-taps:' "$scratch/taps.log" | head -1) (log: $scratch/taps.log)"
sed -n '/^career summary/,$p' "$scratch/taps.log" > "$scratch/taps.summary"
for press in 'Game Creation: OptionToggle$' "Main Screen: the sales card's Drag Handle$" "Main Screen: the sales card's ActionA$"; do
    grep -q "^taps: week [0-9]* $press" "$scratch/taps.trace" || fail "the tapped years never pressed $press (trace: $scratch/taps.trace)"
done
# The question the withdrawal button asks is answered in the dialog.
grep -A3 "the sales card's ActionA$" "$scratch/taps.trace" | grep -q '^taps: week [0-9]* Dialog: FirstButton$' ||
    fail "no dialog answered the withdrawal button (trace: $scratch/taps.trace)"
check "$scratch/taps.summary" "the tapped years"
rm -rf "$scratch"
echo "service games run and are withdrawn"
