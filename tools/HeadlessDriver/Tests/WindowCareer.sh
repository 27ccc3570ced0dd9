#!/bin/sh
# The player in a window: a seeded year played by the driver with the
# OpenGL ES device over the window's context (an X server: the display that
# is set, else a virtual one through xvfb-run) ends with status 0 and the
# same summary as the headless run. Exit 77: skipped.
# Usage: WindowCareer.sh <vezoz-player> <scratch folder>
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

if [ -n "${DISPLAY:-}" ]; then
    run() { "$@"; }
elif command -v xvfb-run >/dev/null 2>&1 && xvfb-run -a -s "-screen 0 1280x1024x24" true >/dev/null 2>&1; then
    run() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }
else
    echo "window career skipped: no display is set and no X server can start"
    rm -rf "$scratch"
    exit 77
fi

"$player" -batchmode -nographics -drive -drive-seed 1 -drive-years 1 > "$scratch/headless.log" 2>&1 ||
    fail "the headless year failed (log: $scratch/headless.log)"
# Its own data folder keeps the engine's log of the run (named on the first line).
LIBGL_ALWAYS_SOFTWARE=1 run "$player" -drive -drive-seed 1 -drive-years 1 -drive-data "$scratch/window-data" > "$scratch/window.log" 2>&1
status=$?
[ $status -eq 0 ] || fail "the year in the window ended with status $status (log: $scratch/window.log)"
log=$(sed -n '1s/^the engine.s log of this run: //p' "$scratch/window.log")
[ -n "$log" ] || fail "the year in the window named no log (log: $scratch/window.log)"
grep -q "^OPENGL LOG: Creating OpenGL ES " "$log" || fail "the window's player made no OpenGL ES device (log: $log)"
sed -n '/^career summary/,$p' "$scratch/headless.log" > "$scratch/headless.txt"
sed -n '/^career summary/,$p' "$scratch/window.log" > "$scratch/window.txt"
[ -s "$scratch/window.txt" ] || fail "the year in the window printed no summary (log: $scratch/window.log)"
cmp -s "$scratch/headless.txt" "$scratch/window.txt" || { diff "$scratch/headless.txt" "$scratch/window.txt" | head -20; fail "the window's year differs from the headless one"; }
rm -rf "$scratch"
echo "the window plays the headless year"
