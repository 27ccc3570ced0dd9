#!/bin/sh
# A first career through the game's screens in the window, as `make window`
# starts the player (the switches of tools/window-switches.txt) on an X
# server: the display that is set, else a virtual one through xvfb-run. The
# screen script plays it from an empty data folder with taps and the back
# key; its screenshots are kept in <scratch>/shots, the e2e-*.png ones are
# compared with the references (within 2 a channel; VZ_REGENERATE_SCREENS=1
# writes them again), the others checked for their size and for not being
# one flat colour. The run must end with status 0 through the window's
# close and log no error. Step 9, the first question with two replies, comes
# far later in a career played from the start than the window test's time
# allows: first-question.script (beside the script) plays it in a second
# window run from the seeded career the driver saves as the question comes.
# Exit 77: skipped.
# Usage: FirstCareer.sh <vezoz-player> <scratch folder> <switches file> <script> <references folder>
set -u
player=$1
scratch=$2
switches=$(grep -v '^#' "$3")
script=$4
references=$5

fail() {
    echo "FAIL: $1"
    exit 1
}

if [ -z "${DISPLAY:-}" ]; then
    if ! command -v xvfb-run >/dev/null 2>&1 || ! xvfb-run -a -s "-screen 0 1280x1024x24" true >/dev/null 2>&1; then
        echo "first career skipped: no display is set and no X server can start"
        exit 77
    fi
    exec xvfb-run -a -s "-screen 0 1280x1024x24" sh "$0" "$@"
fi

rm -rf "$scratch"
mkdir -p "$scratch/shots"
log="$scratch/player.log"
started=$(date +%s)
# shellcheck disable=SC2086
LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$player" $switches -screen-script "$script" -screen-seed 1 \
    -screen-data "$scratch/data" > "$log" 2>&1
status=$?
cp "$scratch"/data/data/vezoz3d/*.png "$scratch/shots/" 2>/dev/null

# The run's script lines, its status, its pass line and no error line.
check_run() { # <script> <log> <status>
    grep "^$1:[0-9]*: " "$2" | grep -v ': fed ' | tail -3
    [ "$3" -eq 0 ] || fail "the player ended with status $3 (log: $2)"
    grep -q "^screen script .*steps held; the window closes" "$2" || fail "the script printed no pass line before the window closed (log: $2)"
    grep -q "^OPENGL LOG: Creating OpenGL ES " "$2" || fail "the player made no OpenGL ES device (log: $2)"
    if grep -q "^Error\|error:\|Exception" "$2"; then
        grep "^Error\|error:\|Exception" "$2" | head -5
        fail "the career logged an error (log: $2)"
    fi
}
check_run "$script" "$log" $status

# Step 9: the seeded career saved by the driver at its first question with
# two replies, continued in the window and answered.
question=$(dirname "$script")/first-question.script
mkdir -p "$scratch/question"
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$player" -batchmode -nographics -drive -drive-seed 3 -drive-stop-at replies:2 \
    -drive-save-slot 1 -drive-data "$scratch/question" > "$scratch/question-drive.log" 2>&1 ||
    fail "the driver saved no career at its first question (log: $scratch/question-drive.log)"
# shellcheck disable=SC2086
LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$player" $switches -screen-script "$question" -screen-seed 3 \
    -screen-data "$scratch/question" > "$scratch/question.log" 2>&1
status=$?
seconds=$(( $(date +%s) - started ))
cp "$scratch"/question/data/vezoz3d/09-*.png "$scratch/shots/" 2>/dev/null
check_run "$question" "$scratch/question.log" $status

# The picture's width, height and largest channel difference to another, or its colour count.
size_of() { pngtopnm "$1" 2>/dev/null | pnmfile 2>/dev/null | sed -n 's/.*, \([0-9]*\) by \([0-9]*\) .*/\1x\2/p'; }
colours_of() { pngtopnm "$1" 2>/dev/null | ppmhist -noheader 2>/dev/null | wc -l; }
worst_of() {
    pngtopnm "$1" | pnmtopnm -plain 2>/dev/null | tail -n +4 | tr -s ' ' '\n' | grep -v '^$' > "$scratch/a.txt"
    pngtopnm "$2" | pnmtopnm -plain 2>/dev/null | tail -n +4 | tr -s ' ' '\n' | grep -v '^$' > "$scratch/b.txt"
    paste "$scratch/a.txt" "$scratch/b.txt" | awk 'BEGIN { w = 0 } { d = $1 - $2; if (d < 0) d = -d; if (d > w) w = d } END { print w }'
}

shots=0
for shot in "$scratch"/shots/[0-9]*.png; do
    [ -f "$shot" ] || continue
    shots=$((shots + 1))
    [ "$(size_of "$shot")" = "1280x720" ] || fail "$(basename "$shot") is $(size_of "$shot"), not the window's 1280x720"
    [ "$(colours_of "$shot")" -gt 1 ] || fail "$(basename "$shot") is one flat colour"
done
[ $shots -ge 17 ] || fail "only $shots step screenshots reached $scratch/shots"
for shot in "$scratch"/shots/e2e-*.png; do
    [ -f "$shot" ] || continue
    reference="$references/$(basename "$shot")"
    if [ -n "${VZ_REGENERATE_SCREENS:-}" ]; then
        cp "$shot" "$reference"
        continue
    fi
    [ -f "$reference" ] || fail "no reference $reference for $(basename "$shot")"
    [ "$(size_of "$shot")" = "$(size_of "$reference")" ] || fail "$(basename "$shot") differs in size from $reference"
    worst=$(worst_of "$shot" "$reference")
    [ "$worst" -le 2 ] || fail "$(basename "$shot") differs from $reference by $worst in a channel"
done
echo "the first career plays through the screens ($shots step screenshots, ${seconds} s)"
