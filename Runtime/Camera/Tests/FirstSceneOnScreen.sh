#!/bin/sh
# The game's first scene in a window, started as `make window` starts it
# (the switches of tools/window-switches.txt) on an X server: the display
# that is set, else a virtual one through xvfb-run. Once "level0" has loaded
# and the game's start-up scripts ran, a few frames later the player is sent
# SIGTERM and must end with status 0, having logged no error. Exit 77: skipped.
# Usage: FirstSceneOnScreen.sh <vezoz-player> <scratch folder> <switches file>
set -u
player=$1
scratch=$2
switches=$(grep -v '^#' "$3")
rm -rf "$scratch"
mkdir -p "$scratch"

fail() {
    echo "FAIL: $1"
    exit 1
}

if [ -z "${DISPLAY:-}" ]; then
    if ! command -v xvfb-run >/dev/null 2>&1 || ! xvfb-run -a -s "-screen 0 1280x1024x24" true >/dev/null 2>&1; then
        echo "first scene on screen skipped: no display is set and no X server can start"
        exit 77
    fi
    exec xvfb-run -a -s "-screen 0 1280x1024x24" sh "$0" "$@"
fi

# shellcheck disable=SC2086
LIBGL_ALWAYS_SOFTWARE=1 "$player" $switches > "$scratch/player.log" 2> "$scratch/player.err" &
pid=$!
started=0
for _ in $(seq 1 600); do
    if grep -q "Start-up continues on system version" "$scratch/player.log"; then
        started=1
        break
    fi
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
[ $started -eq 1 ] || { kill -TERM $pid 2>/dev/null; fail "the first scene's start-up never ran (log: $scratch/player.log)"; }
# A few frames of the running scene.
sleep 1
kill -TERM $pid
wait $pid
status=$?
[ $status -eq 0 ] || fail "the player ended with status $status on SIGTERM (log: $scratch/player.log)"
grep -q "^OPENGL LOG: Creating OpenGL ES " "$scratch/player.log" || fail "the player made no OpenGL ES device (log: $scratch/player.log)"
if grep -q "^Error\|error:\|Exception" "$scratch/player.log" "$scratch/player.err"; then
    grep "^Error\|error:\|Exception" "$scratch/player.log" "$scratch/player.err" | head -5
    fail "the first scene logged an error (log: $scratch/player.log)"
fi
echo "the first scene runs on screen"
