#!/bin/sh
# The player's careers grow as the README says: seeds 1 to 3 played for 30
# years by the default and the best-fit players on the real composition
# (events, office offers, news) go bankrupt in none, end with more than one
# member of staff in an office above the first, and review their last ten
# years' games on average no more than a quarter point below the first ten
# years' (the critics' bar rises with the company's games: the same quality
# earns a lower score later, so a career that reviews well from the start
# may end a little lower; a career going wrong falls further), research
# at least eight items and know at least ten topics, and end with a founder
# who has experience and a skill trained above the 0.60 every founder starts
# with; the best-fit player ends the three careers with more cash than the
# default one. In each career and over the six no one review score is given
# to more than a quarter of the games (the largest size's review is held at
# one score until a specialist works on it, so the best-fit player makes it
# only with one on the staff), and some game of the third size scores above
# 7 (its cap rises with the quality credits its development earned).
# Usage: GrowingCareers.sh <vezoz-player> <scratch folder>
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

# The mean review score of the games released in weeks [from, to).
mean_score() {
    sed -n 's/^  week \([0-9]*\): ".*", review score \([0-9.]*\),.*/\1 \2/p' "$1" |
        awk -v from="$2" -v to="$3" '$1 >= from && $1 < to { s += $2; n++ } END { if (n) printf "%.2f", s / n; else print "none" }'
}

for seed in 1 2 3; do
    for strategy in default best-fit; do
        log="$scratch/$strategy-$seed.log"
        "$player" -batchmode -nographics -drive -drive-seed $seed -drive-years 30 -drive-strategy $strategy > "$log" 2>&1 ||
            fail "the $strategy career of seed $seed failed (log: $log)"
        grep -q '^bankrupt: no$' "$log" || fail "the $strategy career of seed $seed went bankrupt (log: $log)"
        staff=$(sed -n 's/^staff: //p' "$log")
        office=$(sed -n 's/^office level: //p' "$log")
        [ "${staff:-0}" -gt 1 ] || fail "the $strategy career of seed $seed ends with $staff staff"
        [ "${office:-0}" -ge 2 ] || fail "the $strategy career of seed $seed ends in office level $office"
        # 48 weeks a game year.
        early=$(mean_score "$log" 0 480)
        late=$(mean_score "$log" 960 1440)
        [ "$early" != none ] && [ "$late" != none ] || fail "the $strategy career of seed $seed released no game in its first or last ten years"
        awk -v a="$late" -v b="$early" 'BEGIN { exit !(a >= b - 0.25) }' ||
            fail "the $strategy career of seed $seed reviews worse late ($late) than early ($early) by more than a quarter point"
        # Research happens between games and the founder learns.
        items=$(sed -n 's/^research items researched: \([0-9]*\).*/\1/p' "$log")
        topics=$(sed -n 's/^topics known: \([0-9]*\).*/\1/p' "$log")
        experience=$(sed -n 's/^founder experience: \([0-9]*\),.*/\1/p' "$log")
        [ "${items:-0}" -ge 8 ] || fail "the $strategy career of seed $seed researched $items items"
        [ "${topics:-0}" -ge 10 ] || fail "the $strategy career of seed $seed knows $topics topics"
        [ "${experience:-0}" -gt 0 ] || fail "the $strategy career of seed $seed ends with a founder of experience $experience"
        skill=$(sed -n 's/^founder skills: design \([0-9.]*\), technology \([0-9.]*\), research \([0-9.]*\), speed \([0-9.]*\)$/\1 \2 \3 \4/p' "$log" |
            awk '{ m = $1; for (i = 2; i <= 4; i++) if ($i > m) m = $i; print m }')
        awk -v s="${skill:-0}" 'BEGIN { exit !(s > 0.6) }' || fail "the $strategy career of seed $seed ends with a founder whose best skill is ${skill:-none}"
        scores=$(sed -n 's/^  week [0-9]*: ".*", review score \([0-9.]*\),.*/\1/p' "$log")
        count=$(echo "$scores" | wc -l)
        most=$(echo "$scores" | sort | uniq -c | sort -rn | head -1)
        # No one review score for more than a quarter of the career's games.
        awk -v n="$(echo $most | cut -d' ' -f1)" -v g="$count" 'BEGIN { exit !(4 * n <= g) }' ||
            fail "the $strategy career of seed $seed gives $(echo $most | cut -d' ' -f2) to $(echo $most | cut -d' ' -f1) of its $count games"
        echo "seed $seed, $strategy: staff $staff, office level $office, mean review $early in the first ten years, $late in the last ten, $items items and $topics topics, founder experience $experience, best founder skill $skill, at most $(echo $most | cut -d' ' -f1) of $count games share a score"
    done
done
# The review scores of all six careers' games: "score size" per game.
cat "$scratch"/*.log | sed -n '/^  week [0-9]*: ".*", review score /{s/.*, review score \([0-9.]*\),.*/\1/;h;n;s/^    size \([a-z]*\),.*/\1/;H;x;s/\n/ /;p}' > "$scratch/scores.txt"
games=$(wc -l < "$scratch/scores.txt")
same=$(cut -d' ' -f1 "$scratch/scores.txt" | sort | uniq -c | sort -rn | awk 'NR == 1 { print $1 " of the games score " $2 }')
[ "$games" -gt 0 ] || fail "the careers released no games"
awk -v n="${same%% *}" -v g="$games" 'BEGIN { exit !(4 * n <= g) }' || fail "$same, of $games"
large=$(awk '$2 == "large" && $1 > 7' "$scratch/scores.txt" | wc -l)
[ "$large" -gt 0 ] || fail "no game of the third size scores above 7, of $games games"
echo "review scores: at most $same, of $games; $large games of the third size score above 7"
# Over the three seeds: a single seed's cash turns on how its few large games sold.
best=$(cat "$scratch"/best-fit-*.log | sed -n 's/^final cash: //p' | awk '{ s += $1 } END { printf "%.0f", s }')
default=$(cat "$scratch"/default-*.log | sed -n 's/^final cash: //p' | awk '{ s += $1 } END { printf "%.0f", s }')
awk -v a="$best" -v b="$default" 'BEGIN { exit !(a > b) }' || fail "the best-fit player ends with $best in all, the default one with $default"
echo "final cash of the three seeds: best-fit $best, default $default"
rm -rf "$scratch"
echo "careers grow"
