#!/bin/sh
# Damaged player data ends the player: each file the game needs, cut short,
# its header flipped, its sizes made huge or missing, and the text table's
# object cut, in a copy of the built data; the archive damaged while the
# loose files beside it are whole (its header, its block table and bytes
# anywhere in its data blocks); the built-in resources missing; the boot
# configuration cut, emptied or garbage; random or flipped bytes in the
# texts the game needs (its text table, its news, its data), also in a
# window where an X server can start, and in an offscreen capture of a few
# frames; headless and in the window's offscreen mode. Each ends with status 1 and a line on standard error that
# names the file and what is wrong with it (the archive where the archive is
# damaged, never an intact loose file); none plays on.
# Usage: DamagedPlayerData.sh <vezoz-player> <built Data folder> <scratch folder>
set -u
player=$1
built=$2
scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"

# A failed run keeps what it made for a look; a passed one removes it.
fail() {
    echo "FAIL: $1 (what the run made is kept in $scratch)"
    exit 1
}

bundle="$scratch/bundle"
# A bundle beside the player's link (a copy where the scratch folder lies on
# another file system): the player reads the Data folder next to it. A
# copy for each of some fifty cases wrote gigabytes, and each run paged its
# own copy in.
fresh() {
    rm -rf "$bundle"
    mkdir -p "$bundle"
    ln "$player" "$bundle/vezoz-player" 2>/dev/null || cp "$player" "$bundle/vezoz-player"
    cp -R "$built" "$bundle/Data"
    # Without the archive the loose files are what the player reads.
    [ "${1:-}" = archive ] || rm -f "$bundle/Data/data.vezoz3d"
}

# Writes the bytes of a printf format over the file at an offset.
overwrite() {
    printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null
}

# Where the text of the text asset named $2 begins in the file: its length
# follows the name (padded to four bytes), the text follows its length.
text_at() {
    for found in $(grep -obUa "$2" "$1" | cut -d: -f1); do
        length_at=$((found + (${#2} + 3) / 4 * 4))
        length=$(od -An -tu4 -j $length_at -N4 "$1" | tr -d ' ')
        if [ "${length:-0}" -gt 1000 ] && [ "$length" -lt 100000000 ]; then
            echo $((length_at + 4))
            return
        fi
    done
}

# Bytes of a file from an offset made random (the count, a fixed seed) or
# flipped, in place.
scramble() {
    file=$1 at=$2 count=$3 how=$4
    if [ "$how" = random ]; then
        awk -v n=$count 'BEGIN { srand(11); for (i = 0; i < n; i++) printf "%c", int(rand() * 256) }' > "$scratch/bytes"
    else
        od -An -tu1 -v -j $at -N $count "$file" | awk '{ for (i = 1; i <= NF; i++) printf "%c", 255 - $i }' > "$scratch/bytes"
    fi
    [ "$(wc -c < "$scratch/bytes")" -eq $count ] || fail "could not make $count bytes to write into $file"
    dd if="$scratch/bytes" of="$file" bs=1 seek=$at conv=notrunc 2>/dev/null
}

total_size_at() {
    found=$(grep -obUaP '6\.[0-9]+\.[0-9a-z]+' "$1" | head -1)
    [ -n "$found" ] || fail "no engine version in $1"
    version=${found#*:}
    echo $((${found%%:*} + ${#version} + 1))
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
        emptied) : > "$file" ;;
        cut20) head -c 20 "$file" > "$scratch/cut" && mv "$scratch/cut" "$file" ;;
        cut-line) head -c 40 "$file" > "$scratch/cut" && mv "$scratch/cut" "$file" ;;
        garbage) awk 'BEGIN { srand(7); for (i = 0; i < 200; i++) printf "%c", int(rand() * 256) }' > "$file" ;;
        # The archive's total size follows its signature, format version and
        # two version texts (the engine's version the second).
        total-size)
            at=$(total_size_at "$file")
            overwrite "$file" $at '\177\377\377\377\377\377\377\360' ;;
        # Both block-info sizes follow the total size.
        huge-info)
            at=$(($(total_size_at "$file") + 8))
            overwrite "$file" $at '\177\377\377\377\177\377\377\377' ;;
        # Bytes a share of the way into the archive's data blocks, which fill
        # it after its header and block table.
        blocks-flipped-50 | blocks-flipped-60 | blocks-random-30)
            size=$(wc -c < "$file")
            share=${2##*-}
            if [ ${2%-*} = blocks-random ]; then scramble "$file" $((size * share / 100)) 32 random; else scramble "$file" $((size * share / 100)) 64 flipped; fi ;;
        # The block table follows the total size, the table's two sizes and the flags.
        # The build settings' engine version (the last version text of the managers' file).
        build-version)
            at=$(grep -obUaP '6\.[0-9]+\.[0-9a-z]+' "$file" | tail -1 | cut -d: -f1)
            [ -n "$at" ] || fail "no engine version in $1"
            overwrite "$file" $at '1.0.0' ;;
        # 32 random bytes over the build settings' engine version and what is before it.
        build-version-random)
            at=$(grep -obUaP '6\.[0-9]+\.[0-9a-z]+' "$file" | tail -1 | cut -d: -f1)
            [ -n "$at" ] || fail "no engine version in $1"
            scramble "$file" $((at - 12)) 32 random ;;
        # Bytes inside the text of the text asset named $3, some way into it.
        text-random | text-flipped)
            at=$(text_at "$file" "$3")
            [ -n "$at" ] || fail "no text asset named $3 in $1"
            if [ $2 = text-random ]; then scramble "$file" $((at + 2000)) 32 random; else scramble "$file" $((at + 3000)) 64 flipped; fi ;;
        block-table)
            at=$(($(total_size_at "$file") + 20))
            overwrite "$file" $at '\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377' ;;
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
    elif [ "$mode" = window ]; then
        LIBGL_ALWAYS_SOFTWARE=1 window "$bundle/vezoz-player" -drive -drive-startup > "$scratch/out" 2> "$scratch/err"
    elif [ "$mode" = capture ]; then
        # The offscreen capture of a few frames, without the driver.
        LIBGL_ALWAYS_SOFTWARE=1 "$bundle/vezoz-player" -offscreen "$scratch/frame.png" 3 > "$scratch/out" 2> "$scratch/err"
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

# The damaged content is tried in a window too, where an X server is at hand
# (the display that is set, else a virtual one).
content_modes=$modes
if [ -n "${DISPLAY:-}" ]; then
    window() { "$@"; }
    content_modes="$modes window"
elif command -v xvfb-run >/dev/null 2>&1 && xvfb-run -a -s "-screen 0 1280x1024x24" true >/dev/null 2>&1; then
    window() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }
    content_modes="$modes window"
fi
if [ "$content_modes" != "$modes" ]; then
    fresh
    play window || fail "the undamaged data does not start in a window: $(tail -3 "$scratch/err")"
fi
# And in an offscreen capture of a few frames, which ends once the game has
# read its content.
if [ "$modes" != headless ]; then
    fresh
    play capture || fail "the undamaged data does not capture offscreen: $(tail -3 "$scratch/err")"
    content_modes="$content_modes capture"
fi

expect() {
    # expect <what was done> <text of the line> [<the only file named>]
    for mode in ${expect_modes:-$modes}; do
        play "$mode"
        status=$?
        [ $status -eq 1 ] || fail "$1 ($mode) ended with status $status, not 1"
        grep -qF -e "$2" "$scratch/err" || fail "$1 ($mode) did not say \"$2\" on standard error: $(tail -3 "$scratch/err")"
        if [ -n "${3:-}" ]; then
            other=$(grep -F "the player data file '" "$scratch/err" | grep -vF "the player data file '$bundle/Data/$3'")
            [ -z "$other" ] || fail "$1 ($mode) named another file than $3: $other"
        fi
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
for name in "vezoz default resources" Resources/vezoz_builtin_extra; do
    fresh
    damage "$name" missing
    expect "$name missing" "the player data file '$bundle/Data/$name' is missing"
done
# The archive damaged beside whole loose files: the archive is named, and nothing plays on the loose files.
for how in truncated:"is cut short" emptied:"is empty" cut20:"is cut short" flipped:"has a damaged header" \
    total-size:"has a damaged header (a total size of 9223372036854775792 bytes" block-table:"has a damaged" huge-info:"has a damaged data block" \
    blocks-flipped-50:"has a damaged data block" blocks-flipped-60:"has a damaged data block" blocks-random-30:"has a damaged data block"; do
    # (scramble sets its own how)
    archive_case=$how
    fresh archive
    damage data.vezoz3d "${archive_case%%:*}"
    expect "the archive ${archive_case%%:*}" "vezoz-player: the player data file '$bundle/Data/data.vezoz3d' ${archive_case#*:}" data.vezoz3d
done
# Without the archive the loose files are the player's data: whole, they play.
fresh
play headless || fail "the loose files without the archive do not start: $(tail -3 "$scratch/err")"
# Content the game cannot run without whose text does not read: the text
# table, the dated news, the game's data.
for case in globalgamemanagers.assets:text-random:english sharedassets0.assets:text-flipped:MessageCatalog \
    sharedassets0.assets:text-random:DataRegistry sharedassets0.assets:text-flipped:SecondaryData; do
    name=${case%%:*} rest=${case#*:}
    fresh
    damage "$name" "${rest%%:*}" "${rest#*:}"
    expect_modes=$content_modes
    expect "the text of ${rest#*:} ${rest%%:*}" \
        "vezoz-player: the player data file '$bundle/Data/$name' has a damaged object of class 'TextAsset' named '${rest#*:}'" "$name"
    expect_modes=
done
fresh
damage globalgamemanagers build-version-random
expect "32 random bytes over the build settings' version" "the player data file '$bundle/Data/globalgamemanagers' has a damaged object of class 'BuildSettings'"
fresh
damage globalgamemanagers build-version
expect "the build settings' version damaged" "the player data file '$bundle/Data/globalgamemanagers' has a damaged object of class 'BuildSettings'"
for how in cut-line:"is cut short" emptied:"is empty" garbage:"has a damaged line"; do
    fresh
    damage boot.config "${how%%:*}"
    expect "boot.config ${how%%:*}" "vezoz-player: the player data file '$bundle/Data/boot.config' ${how#*:}" boot.config
done
rm -rf "$scratch"
echo "damaged player data ends the player"
