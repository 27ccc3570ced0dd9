#!/bin/sh
# Careers saved by the direct driver, continued by taps: the start
# screen's button brings back the autosave and the tapped years play on
# from it with status 0.
# - Seed 2 stopped at week 450 into the autosave slot continues from
#   that save for two years, its office full of staff: the
#   trainee's figure is tapped only where the office takes the tap (a
#   tap on a part that something of the screen covers reaches that, never
#   the office, and books no training). The years release games and book
#   a training. Its staff's work reaches the tapped games as it reaches
#   the direct driver's from the same save: the games released after the
#   save carry on average at least two thirds of the design and technology
#   points of the games the direct driver releases in the same two years
#   (the tapped staff used to work themselves to no efficiency, never sent
#   to rest; the hires sat in the work state of their desk's number; and
#   the founder carried every area of every stage, so the tapped games had
#   about a fifth of the points; and an office tap that met the figure of
#   a member away on a training, which opens no menu, was tried again at the
#   same spot for weeks, the next game begun too late to come out).
# - Seed 1 stopped at week 1392 into the autosave slot, for two years: it
#   ends where the career does, at week 1440, a year before the run would.
#   The final score is continued and the end dialog read page by page, its
#   last left to the title, before the run ends (it used to end on the
#   final score, the dialog never shown).
# Usage: TappedContinuation.sh <vezoz-player> <scratch folder>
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

continued() { # <seed> <week> <slot> <years>: the tapped years from the seed's stop at the week, into $scratch/<seed>-<week>
    # (the first week traced is the first with a tap: the save's own week, when
    # something of it waits to be read, and at most a game month and a half after it)
    run="$scratch/$1-$2"
    "$player" -batchmode -nographics -drive -drive-seed "$1" -drive-stop-at "$2" -drive-save-slot "$3" -drive-data "$run" \
        > "$run-stop.log" 2>&1 || fail "the direct run of seed $1 to week $2 failed (log: $run-stop.log)"
    cp -r "$run" "$run-direct"
    VZ_DRIVE_TAPS_TRACE=1 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "$player" -offscreen -drive -drive-taps -drive-seed "$1" -drive-years "$4" \
        -drive-data "$run" > "$run.log" 2> "$run.trace"
    status=$?
    [ $status -eq 0 ] || fail "the tapped years from seed $1's week $2 ended with status $status: $(grep -- '-drive-taps:' "$run.log" | head -1) (log: $run.log)"
    sed -n '/^career summary/,$p' "$run.log" > "$run.summary"
    first=$(sed -n 's/^taps: week \([1-9][0-9]*\) .*/\1/p' "$run.trace" | head -1)
    [ "${first:-0}" -ge "$2" ] && [ "$first" -le $(($2 + 6)) ] || fail "the tapped years from seed $1's week $2 began in week ${first:-none} (trace: $run.trace)"
}

points() { # <data folder> <week>: the mean design and technology points of the games its autosave holds released after the week, and their count
    grep -o '"designPoints":[0-9]*\|"releaseWeek":[0-9]*\|"techPoints":[0-9]*' "$1/data/vezoz3d/slot_autosave.txt" |
        awk -F: -v after="$2" '$1 == "\"designPoints\"" {d = $2} $1 == "\"releaseWeek\"" {w = $2}
            $1 == "\"techPoints\"" && w > after {n++; sum += d + $2} END {printf "%d %d\n", n ? sum / n : 0, n}'
}

continued 2 450 autosave 2
"$player" -batchmode -nographics -drive -drive-seed 2 -drive-years 2 -drive-load autosave -drive-data "$run-direct" > "$run-direct.log" 2>&1 ||
    fail "the direct years from seed 2's week 450 failed (log: $run-direct.log)"
set -- $(points "$run" 450) $(points "$run-direct" 450)
[ "$2" -ge 2 ] && [ "$4" -ge 2 ] || fail "the autosaves hold $2 tapped and $4 direct games released after week 450"
[ $(($1 * 3)) -ge $(($3 * 2)) ] || fail "the tapped games after week 450 carry $1 design and technology points on average, the direct driver's $3: the staff's work does not reach them"
tapped_points=$1
direct_points=$3
games=$(sed -n 's/^  week \([0-9]*\): ".*", review score .*/\1/p' "$run.summary" | awk '$1 > 450 {n++} END {print n + 0}')
trainings=$(sed -n 's/^  year [0-9]*[^:]*: .*, trainings \([0-9]*\),.*/\1/p' "$run.summary" | awk '{n += $1} END {print n + 0}')
[ "$games" -ge 2 ] || fail "the tapped years from week 450 released $games games (log: $run.log)"
[ "$trainings" -ge 1 ] || fail "the tapped years from week 450 booked no training (trace: $run.trace)"

continued 1 1392 autosave 2
grep -q '^final score: [0-9]*, in week 1440$' "$run.summary" || fail "the tapped year to week 1440 shows no final score (log: $run.log)"
grep -q '^taps: week 1440 FinalScore: ContinueButton$' "$run.trace" || fail "the final score was not continued (trace: $run.trace)"
pages=$(grep -c '^taps: week 1440 EndDialog: PrimaryButton$' "$run.trace")
[ "$pages" -ge 1 ] || fail "the end dialog was not read (trace: $run.trace)"
# The last page is left to the title, and that ends the run.
tail -1 "$run.trace" | grep -q '^taps: week 1440 EndDialog: SecondaryButton$' || fail "the run did not end by leaving the end dialog to the title (trace: $run.trace)"
rm -rf "$scratch"
echo "the tapped years played on: $games games and $trainings trainings from week 450 (their points $tapped_points a game against the direct driver's $direct_points), the career's end read through $pages pages of its dialog"
