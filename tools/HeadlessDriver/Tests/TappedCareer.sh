#!/bin/sh
# The career played through the screens: seeded years of taps and keys
# on the offscreen player (Mesa's software rasteriser, no X server) ends
# with status 0 and the driver's summary, in the shape of the direct
# driver's, with games released in it. A run that meets a screen without a
# way on ends with status 1 and the line naming the screen and the button.
# Two best-fit years follow: their office offers are answered as the
# strategy weighs them; then the reckless and worst-fit players.
# Usage: TappedCareer.sh <vezoz-player> <scratch folder> [years]
set -u
player=$1
scratch=$2
years=${3:-1}
rm -rf "$scratch"
mkdir -p "$scratch"

# A failed run keeps what it made for a look; a passed one removes it.
fail() {
    echo "FAIL: $1 (what the run made is kept in $scratch)"
    exit 1
}

log="$scratch/taps.log"
LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "$player" -offscreen -drive -drive-taps -drive-seed 1 -drive-years "$years" -drive-data "$scratch/data" > "$log" 2>&1
status=$?
[ $status -eq 0 ] || fail "the tapped career ended with status $status: $(grep -- '-drive-taps:' "$log" | head -1) (log: $log)"
# Every notification that asks for a reply is opened and answered by taps:
# none leaves the side bar unopened with its default answer (the newest
# entry used to be opened first, the older ones left to time out).
defaults=$(grep -c 'took its default answer' "$scratch/data/player.log")
[ "$defaults" -eq 0 ] || fail "$defaults notifications took their default answer unopened: $(grep 'took its default answer' "$scratch/data/player.log" | sed 's/.*: //' | sort -u | tr '\n' ',') (log: $scratch/data/player.log)"
sed -n '/^career summary/,$p' "$log" > "$scratch/summary.txt"
# The summary's lines in their order, as the direct driver prints them.
for line in '^career summary (seed 1, strategy default)$' "^game years played: $years\\.00\$" '^final cash: -\{0,1\}[0-9]*$' \
    '^games released: [1-9][0-9]*$' "^years: $years\$" '^topics known: ' '^genres known: ' '^research items researched: ' \
    '^founder experience: ' '^founder skills: ' '^staff: [1-9]' '^office level: [1-4]$' '^final score: ' '^bankrupt: no$'; do
    grep -q "$line" "$scratch/summary.txt" || fail "the tapped career's summary has no line matching $line (log: $log)"
done
released=$(sed -n 's/^games released: //p' "$scratch/summary.txt")
games=$(grep -c '^  week [0-9]*: ".*", review score ' "$scratch/summary.txt")
[ "$games" -eq "$released" ] || fail "the summary counts $released games released but lists $games"
# Past the first release the office's menu offers the research and the
# founder's trainings: a career of a few years takes both by taps.
if [ "$years" -ge 2 ]; then
    researched=$(sed -n 's/^research items researched: \([0-9]*\).*/\1/p' "$scratch/summary.txt")
    topics=$(sed -n 's/^  year [0-9]*: .*, topics \([0-9]*\),.*/\1/p' "$scratch/summary.txt" | awk '{n += $1} END {print n + 0}')
    trainings=$(sed -n 's/^  year [0-9]*: .*, trainings \([0-9]*\),.*/\1/p' "$scratch/summary.txt" | awk '{n += $1} END {print n + 0}')
    [ "${researched:-0}" -ge 1 ] || fail "the tapped career researched no item in $years years (log: $log)"
    [ "$topics" -ge 1 ] || fail "the tapped career researched no topic in $years years (log: $log)"
    [ "$trainings" -ge 1 ] || fail "the tapped career booked no training in $years years (log: $log)"
fi
# The office offer's entry opens by itself while another entry is being
# tapped: its dialog is answered for the offer it shows, as the strategy
# weighs it. The best-fit player of seed 1 declines the offers of its first
# two years (the cash would not carry the rent); it used to take the first
# by the reply of the entry it had tapped.
offers="$scratch/offers"
VZ_DRIVE_TAPS_TRACE=1 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "$player" -offscreen -drive -drive-taps -drive-seed 1 -drive-years 2 \
    -drive-strategy best-fit > "$offers.log" 2> "$offers.trace"
status=$?
[ $status -eq 0 ] || fail "the tapped best-fit years ended with status $status (log: $offers.log)"
grep -A2 '^taps: the notification Time to move? of 2 replies' "$offers.trace" | grep -q 'Notification Dialog: Reply1$' ||
    fail "no office offer was declined in the best-fit years (trace: $offers.trace)"
grep -q '^office level: 1$' "$offers.log" || fail "the best-fit player moved office in its first two years (log: $offers.log)"
# The reckless player makes its games on as many platforms as the creation
# panel offers slots for, each slot filled from its own page (it used to tap
# the second slot's pick on the first slot's page, the first slot flipping
# between two platforms, and stopped in week 1).
reckless="$scratch/reckless"
LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "$player" -offscreen -drive -drive-taps -drive-seed 1 -drive-years 2 -drive-strategy reckless \
    > "$reckless.log" 2>&1
status=$?
[ $status -eq 0 ] || fail "the tapped reckless years ended with status $status: $(grep -- '-drive-taps:' "$reckless.log" | head -1) (log: $reckless.log)"
grep -q '^games released: [1-9]' "$reckless.log" || fail "the tapped reckless years released no game (log: $reckless.log)"
# The worst-fit player of seed 5 makes its games on the K8 until it leaves
# the market in week 312, then on what the platform page lists (it used to
# keep the K8, which the page no longer lists, and its office stood idle).
# Seed 4's player, whose stage sliders now land a few tenths from its
# shares on the narrower sliders, runs out of cash in that very week.
worst="$scratch/worst-fit"
LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "$player" -offscreen -drive -drive-taps -drive-seed 5 -drive-years 8 -drive-strategy worst-fit \
    > "$worst.log" 2>&1
status=$?
[ $status -eq 0 ] || fail "the tapped worst-fit years ended with status $status: $(grep -- '-drive-taps:' "$worst.log" | head -1) (log: $worst.log)"
grep -q "lists no korvane_k8" "$worst.log" && fail "the worst-fit player looked for the K8 after it left the market (log: $worst.log)"
late=$(sed -n 's/^  week \([0-9]*\): .* on \(.*\), [0-9]* units.*/\1 \2/p' "$worst.log" | awk '$1 > 320' | wc -l)
[ "$late" -ge 1 ] || fail "the worst-fit player released no game after the K8 left the market (log: $worst.log)"
rm -rf "$scratch"
echo "the tapped career released $released games in $years years"
