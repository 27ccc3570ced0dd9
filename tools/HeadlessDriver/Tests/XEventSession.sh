#!/bin/sh
# A player's whole session in the 1280 x 720 window on a virtual X server,
# every tap and key a real event of the X server: vezoz-x-input starts the
# player and makes the X server's pointer and key events of the tapped
# career's input (-drive-x-events), which reach the window through the
# server and the window back end's event path. One player process plays
# the new company, its first game, the first office move and hire, the main
# menu's save and its load from the load list, the language switched to
# German and back, the load of a career saved near its end (its yearly show,
# final score and end dialog) and, after the end dialog's "Title screen", a
# new company. Each step's line, the saves it makes and the window's
# pictures (kept in <scratch>/shots) are checked. Exit 77: skipped.
# Usage: XEventSession.sh <vezoz-player> <vezoz-x-input or "none"> <scratch folder> <switches file>
set -u
player=$1
client=$2
scratch=$3
switches=$(grep -v '^#' "$4")

fail() {
    echo "FAIL: $1 (what the run made is kept in $scratch)"
    exit 1
}

if [ "$client" = none ] || [ ! -x "$client" ]; then
    echo "X event session skipped: no X client was built (Xlib and the XTest library are missing)"
    exit 77
fi
if [ -z "${VZ_X_SESSION_INNER:-}" ]; then
    if ! command -v xvfb-run >/dev/null 2>&1 || ! xvfb-run -a -s "-screen 0 1280x1024x24" true >/dev/null 2>&1; then
        echo "X event session skipped: no virtual X server can start"
        exit 77
    fi
    # A server of its own: no other client's pointer or keyboard in the way.
    VZ_X_SESSION_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" sh "$0" "$@"
fi

rm -rf "$scratch"
mkdir -p "$scratch/shots"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
started=$(date +%s)

# The career near its end: the direct driver's, stopped before its last
# year's show and saved in slot 2 of a folder of its own.
"$player" -batchmode -nographics -drive -drive-seed 1 -drive-stop-at 1400 -drive-save-slot 2 -drive-data "$scratch/late" \
    > "$scratch/late.log" 2>&1 || fail "the late career was not saved (log: $scratch/late.log)"
late="$scratch/late/data/vezoz3d/slot_2.txt"
[ -s "$late" ] || fail "the late career's slot file $late is missing"

# shellcheck disable=SC2086
LIBGL_ALWAYS_SOFTWARE=1 "$client" "$player" $switches -drive -drive-taps -drive-x-events 3 -drive-session -drive-session-late "$late" \
    -drive-data "$scratch/session" > "$scratch/session.log" 2>&1
status=$?
seconds=$(( $(date +%s) - started ))
documents="$scratch/session/data/vezoz3d"
cp "$documents"/session-*.png "$scratch/shots/" 2>/dev/null
grep '^session: ' "$scratch/session.log" | grep -v '^session: picture' | tail -3
[ $status -eq 0 ] || { grep '^vezoz-player:' "$scratch/session.log" | tail -3; fail "the session ended with status $status (log: $scratch/session.log)"; }
engine=$(sed -n '1s/^the engine.s log of this run: //p' "$scratch/session.log")
[ -n "$engine" ] && grep -q "^OPENGL LOG: Creating OpenGL ES " "$engine" || fail "the player made no OpenGL ES device over its window (log: $engine)"

# Every step's line, in the session's order.
at=0
for step in "the new company .* in the garage .*, saved in slot 1 " \
            "the first game's reviews: " \
            "moved office: office level [2-9] " \
            "saved from the main menu in slot 1: " "loaded slot 1 from the load list: " \
            "the interface speaks German: " "the interface speaks English again " \
            "loaded the late career of slot 2 from the load list: week 1400" \
            "the yearly show's booking: " "the yearly show's result: " \
            "the final score of .* shows its lines " "the end dialog tells the company's story; the final score recorded [1-9]" \
            "the title screen's button reads " \
            "a new company after the career's end: .* in week 0 with cash 70000, saved in slot [0-9]* (written)"; do
    line=$(grep -n "^session: $step" "$scratch/session.log" | head -1 | cut -d: -f1)
    [ -n "$line" ] || fail "no step \"$step\" (log: $scratch/session.log)"
    [ "$line" -gt "$at" ] || fail "the step \"$step\" came out of its order (log: $scratch/session.log)"
    at=$line
done
# The first hire may come before or after the first office move, but before the menu's steps.
hired=$(grep -n "^session: hired: the staff are [2-9] " "$scratch/session.log" | head -1 | cut -d: -f1)
saved=$(grep -n "^session: saved from the main menu" "$scratch/session.log" | head -1 | cut -d: -f1)
[ -n "$hired" ] && [ "$hired" -lt "$saved" ] || fail "no hire before the menu's steps (log: $scratch/session.log)"

# Every input went through the X server: the relay's count is the client's.
sent=$(sed -n 's/.*every input one of the \([0-9]*\) events of the X server.*/\1/p' "$scratch/session.log")
[ -n "$sent" ] || fail "the session did not end with its line (log: $scratch/session.log)"
made=$(sed -n 's/^vezoz-x-input: the X server made \([0-9]*\) button and key events and \([0-9]*\) pointer moves$/\1 \2/p' "$scratch/session.log")
[ -n "$made" ] || fail "the X client did not report its events (log: $scratch/session.log)"
set -- $made
[ "$1" -ge 200 ] || fail "only $1 button and key events went through the X server"
[ $(( $1 + $2 )) -ge "$sent" ] || fail "the relay sent $sent events, the X server made $1 and $2 moves"

# The saves: the first company's slot, the late career's beside it, the new company's.
[ -s "$documents/slot_1.txt" ] || fail "the first company's slot 1 was not written"
[ -s "$documents/slot_2.txt" ] || fail "the late career's slot 2 is not in the run's folder"
newslot=$(sed -n "s/^session: a new company after the career's end: .*saved in slot \([0-9]*\) (written).*/\1/p" "$scratch/session.log")
[ -s "$documents/slot_$newslot.txt" ] || fail "the new company's slot $newslot was not written"

# The window's pictures: 1280 x 720 and not one flat colour.
size_of() { pngtopnm "$1" 2>/dev/null | pnmfile 2>/dev/null | sed -n 's/.*, \([0-9]*\) by \([0-9]*\) .*/\1x\2/p'; }
colours_of() { pngtopnm "$1" 2>/dev/null | ppmhist -noheader 2>/dev/null | wc -l; }
shots=0
for shot in "$scratch"/shots/session-*.png; do
    [ -f "$shot" ] || continue
    shots=$((shots + 1))
    [ "$(size_of "$shot")" = "1280x720" ] || fail "$(basename "$shot") is $(size_of "$shot"), not the window's 1280x720"
    [ "$(colours_of "$shot")" -gt 16 ] || fail "$(basename "$shot") is nearly one flat colour"
done
[ $shots -ge 15 ] || fail "only $shots pictures of the window reached $scratch/shots"
echo "the session plays through by X events ($1 button and key events, $2 pointer moves, $shots pictures, ${seconds} s)"
