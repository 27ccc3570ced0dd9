#!/bin/sh
# Every panel and every dialog opened and closed, round after round, after
# a tapped career: the run ends with status 0, the career's summary and the
# rounds' line, whose live heap after the last round is within 1 % of the
# one after the tenth, or, looked at again over as many rounds more, grows
# by less than 1 % again (the player itself ends with status 1 past that);
# no slot entry logs an office level without its icon.
# Usage: PanelRounds.sh <vezoz-player> <scratch folder> <years> <rounds> [seed]
set -u
player=$1
scratch=$2
years=$3
rounds=$4
seed=${5:-1}
rm -rf "$scratch"
mkdir -p "$scratch"

# A failed run keeps what it made for a look; a passed one removes it.
fail() {
    echo "FAIL: $1 (what the run made is kept in $scratch)"
    exit 1
}

log="$scratch/rounds.log"
LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "$player" -offscreen -drive -drive-taps -drive-seed "$seed" -drive-years "$years" \
    -drive-panel-rounds "$rounds" > "$log" 2>&1
status=$?
line=$(grep '^panel rounds: ' "$log")
[ $status -eq 0 ] || fail "the panel rounds ended with status $status: $(grep -- '-drive-' "$log" | grep 'vezoz-player' | head -1) $line (log: $log)"
[ -n "$line" ] || fail "the run printed no panel rounds line (log: $log)"
grep -q "^game years played: $years\\.00\$" "$log" || fail "the tapped career did not play its $years years before the rounds (log: $log)"
echo "$line" | grep -q "^panel rounds: $rounds of [1-9][0-9]* screens and [1-9][0-9]* dialogs, live heap after round 10: [1-9][0-9]* bytes, after round $rounds: [1-9][0-9]* bytes" ||
    fail "the rounds' line is not as expected: $line"
# The slots the rounds show hold a saved company, whose office level has
# its icon (a level 0 logged an error for each showing).
! grep -q "no level icon for office level" "$log" ||
    fail "a slot entry showed an office level without an icon: $(grep -m1 'no level icon' "$log") (log: $log)"
rm -rf "$scratch"
echo "the live heap keeps within 1 %: $line"
