#!/usr/bin/env bash
# Records which of the player's functions its headless start-up runs and
# writes them as the linker script cmake/PlayerStartupOrder.ld, which places
# their sections side by side ahead of the rest of the code. The kernel maps
# the code a page fault meets in whole runs of pages, so code run at start-up
# that lies scattered among code that is not makes most of the program
# resident; gathered, it costs its own size. The script only orders sections:
# a function it does not name (new since the recording) still links, in the
# rest of the code, and costs only its pages.
#
#   tools/record-startup-order.sh [player]
#     player   a player linked without the order, from a build folder
#              configured with -DVZ_STARTUP_ORDER=OFF (valgrind finds no
#              symbols in the gathered section), run from its folder
#              (default: build-release/vezoz-player). Record from a Release
#              build as bench-verdicts makes it (the link-time optimisation
#              and the player's profile on): they name and split the
#              functions their own way, and the order serves the player
#              whose names it holds.
#
# Needs valgrind (callgrind) and nm; takes about ten seconds.
set -eu
player=${1:-build-release/vezoz-player}
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/cmake/PlayerStartupOrder.ld"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
player=$(cd "$(dirname "$player")" && pwd)/$(basename "$player")

if readelf -SW "$player" | grep -q '\.text\.startup_order'; then
    echo "$player is linked with the order: record from one configured with -DVZ_STARTUP_ORDER=OFF" >&2
    exit 1
fi
(cd "$(dirname "$player")" && SDL_AUDIODRIVER=dummy valgrind --tool=callgrind --callgrind-out-file="$scratch/calls" \
    --dump-instr=no --compress-strings=no --demangle=no "$player" -batchmode -nographics -drive -drive-startup \
    >"$scratch/run.log" 2>&1) || { echo "the player's start-up failed under valgrind: see $scratch/run.log" >&2; trap - EXIT; exit 1; }

# The player's own functions that ran (callgrind names each under its object).
awk -v player="$player" '/^ob=/ { mine = substr($0, 4) == player } /^fn=/ && mine { print substr($0, 4) }' "$scratch/calls" | sort -u >"$scratch/ran"
nm --defined-only "$player" | awk '$2 ~ /^[tTwW]$/ { print $3 }' | sort -u >"$scratch/code"
comm -12 "$scratch/ran" "$scratch/code" >"$scratch/names"
# A constructor's or destructor's complete-object symbol is an alias in the
# section named after its base-object symbol (C1 in C2's, D1 in D2's).
sed -n 's/C1\([EI]\)/C2\1/p; s/D1\([EI]\)/D2\1/p' "$scratch/names" >"$scratch/aliases"

{
    echo "/* The functions the player's headless start-up runs, gathered ahead of the"
    echo "   rest of the code so that the pages they fill are all it maps. Written by"
    echo "   tools/record-startup-order.sh; a name it no longer matches costs nothing. */"
    echo "SECTIONS"
    echo "{"
    echo "  .text.startup_order :"
    echo "  {"
    sort -u "$scratch/names" "$scratch/aliases" | awk '{ print "    *(.text." $0 ")" }'
    echo "  }"
    echo "}"
    echo "INSERT BEFORE .text;"
} >"$out"
echo "$(grep -c '^    \*(' "$out") sections in $out"
