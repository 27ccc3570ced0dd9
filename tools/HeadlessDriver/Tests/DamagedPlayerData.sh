#!/bin/sh
# Damaged player data ends the player: each file the game needs, cut short,
# its header flipped, its sizes made huge or missing, and the text table's
# object cut, in a copy of the built data; headless and in the window's
# offscreen mode. Each ends with status 1 and a line on standard error that
# names the file and what is wrong with it; none plays on.
# Usage: DamagedPlayerData.sh <vezoz-player> <built Data folder> <scratch folder>
set -u
player=$1
built=$2
scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"

fail() {
    echo "FAIL: $1"
    exit 1
}

bundle="$scratch/bundle"
# A bundle beside the player's copy: the player reads the Data folder next to it.
fresh() {
    rm -rf "$bundle"
    mkdir -p "$bundle"
    cp "$player" "$bundle/vezoz-player"
    cp -R "$built" "$bundle/Data"
    # Without the archive the loose files are what the player reads.
    [ "${1:-}" = archive ] || rm -f "$bundle/Data/data.vezoz3d"
}

# Writes the bytes of a printf format over the file at an offset.
overwrite() {
    printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null
}

damage() {
    file="$bundle/Data/$1"
    case $2 in
        truncated)
            size=$(wc -c < "$file")
            head -c $((size / 2)) "$file" > "$scratch/cut" && mv "$scratch/cut" "$file" ;;
        flipped)
            bytes=""
            for b in $(od -An -tu1 -N16 "$file"); do bytes="$bytes\\$(printf %03o $((255 - b)))"; done
            overwrite "$file" 0 "$bytes" ;;
        huge) overwrite "$file" 0 '\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177\177' ;;
        missing) rm -f "$file" ;;
        text-table)
            # The language table is a text asset named "english"; its text's length follows the name.
            at=$(grep -obUa "english" "$file" | head -1 | cut -d: -f1)
            [ -n "$at" ] || fail "no text table in $1"
            length=$(od -An -tu4 -j $((at + 8)) -N4 "$file" | tr -d ' ')
            [ "$length" -gt 10000 ] || fail "the text table's length is not where it was looked for ($length)"
            overwrite "$file" $((at + 8)) '\120\303\000\000' ;;
    esac
}

play() {
    mode=$1
    if [ "$mode" = headless ]; then
        "$bundle/vezoz-player" -batchmode -nographics -drive -drive-startup > "$scratch/out" 2> "$scratch/err"
    else
        LIBGL_ALWAYS_SOFTWARE=1 "$bundle/vezoz-player" -offscreen "$scratch/frame.png" 1 -drive -drive-startup > "$scratch/out" 2> "$scratch/err"
    fi
}

modes=headless
fresh
play headless || fail "the undamaged data does not start headless: $(tail -3 "$scratch/err")"
if play offscreen; then
    modes="headless offscreen"
else
    echo "the offscreen player does not start here; headless only"
fi

expect() {
    # expect <what was done> <text of the line>
    for mode in $modes; do
        play "$mode"
        status=$?
        [ $status -eq 1 ] || fail "$1 ($mode) ended with status $status, not 1"
        grep -qF -e "$2" "$scratch/err" || fail "$1 ($mode) did not say \"$2\" on standard error: $(tail -3 "$scratch/err")"
    done
}

for name in globalgamemanagers globalgamemanagers.assets level0 sharedassets0.assets "vezoz default resources" Resources/vezoz_builtin_extra; do
    for how in truncated flipped huge; do
        fresh
        damage "$name" $how
        case $how in
            truncated) fault="is cut short" ;;
            *) fault="has a damaged" ;;
        esac
        expect "$name $how" "the player data file '$bundle/Data/$name' $fault"
    done
done
for name in globalgamemanagers globalgamemanagers.assets level0 sharedassets0.assets; do
    fresh
    damage "$name" missing
    expect "$name missing" "the player data file '$bundle/Data/$name' is missing"
done
fresh
damage globalgamemanagers.assets text-table
expect "the text table cut" "the player data file '$bundle/Data/globalgamemanagers.assets' has a damaged object of class 'TextAsset'"
fresh archive
damage data.vezoz3d truncated
expect "the archive truncated" "vezoz-player: the player data file '$bundle/Data/"
echo "damaged player data ends the player"
