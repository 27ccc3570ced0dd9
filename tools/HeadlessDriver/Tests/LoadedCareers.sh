#!/bin/sh
# A loaded game plays on: seeds 1 to 3 saved after two years and loaded
# release games in the three years after the load, and the summary counts
# its years from the game's start. A loaded career continues the saved one
# exactly: saved after whole years and at moments of the stop switch, every
# week's record after the load is the uninterrupted career's. A driven run's engine log goes to the run's log
# file, named on the first line, and standard output keeps the summary. And the driver's data switches do what
# the user asked: a relative -drive-data folder is taken from the working
# directory; loading a slot that holds no save, a save that cannot be
# written and a data folder that cannot be made end with status 1 and say
# why; a driver switch without -drive ends with status 2.
# Usage: LoadedCareers.sh <vezoz-player> <scratch folder>
set -u
player=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"

# A failed run keeps what it made for a look; a passed one removes it.
fail() {
    echo "FAIL: $1 (what the run made is kept in $scratch)"
    exit 1
}

released() { sed -n 's/^games released: //p' "$1"; }

for seed in 1 2 3; do
    home="$scratch/seed$seed"
    "$player" -batchmode -nographics -drive -drive-seed $seed -drive-years 2 -drive-save-at 2 -drive-save-slot two -drive-data "$home" \
        > "$scratch/saved$seed.log" 2>&1 || fail "the saving career of seed $seed failed (log: $scratch/saved$seed.log)"
    "$player" -batchmode -nographics -drive -drive-seed $seed -drive-years 3 -drive-load two -drive-data "$home" \
        > "$scratch/loaded$seed.log" 2>&1 || fail "the loaded career of seed $seed failed (log: $scratch/loaded$seed.log)"
    before=$(released "$scratch/saved$seed.log")
    after=$(released "$scratch/loaded$seed.log")
    [ -n "$before" ] && [ -n "$after" ] || fail "seed $seed printed no summary"
    [ "$after" -gt "$before" ] || fail "seed $seed released nothing in the three years after its load ($before games before, $after after)"
    first=$(sed -n 's/^  year \([0-9]*\)[: ].*/\1/p' "$scratch/loaded$seed.log" | head -1)
    [ "$first" = 3 ] || fail "seed $seed: the first year line after a load at year 2 is year $first, not year 3"
    echo "seed $seed: $before games at the save, $after three years after the load"
done

# The uninterrupted career, and the same seed continued from saves: made
# after whole years (seed 4's fifth falls between a stage's interview being
# scheduled and its showing; seed 2's ninth after a yearly show raised the
# market of a platform its later games come out on), and by the stop switch
# at a week (seed 4's 30th with a client's game in development, its 233rd
# with points on their way to their counters, seed 2's 204th with a
# training's skill gain on its way to the member), at the first
# screen, at the creation prompt a decision opened, with a stage's choices
# open, at the release report with a side entry still to be opened, and at
# the first reviews (seed 2's wait in the queue, not brought back by the
# load), at the yearly show's booking and at its result (both opened from
# their side entries, so only the open screen holds their notification),
# and at the first question asking for two replies (the reckless seed 4's,
# in week 174 of its fifth year, a dialog opened from its side entry with
# the screens after it waiting).
hashes() { grep '^week [0-9]* [0-9a-f]*$' "$1"; }
whole() { # <seed> <years> [strategy]
    strategy=${3:-default}
    career=$1$(echo "-$strategy" | sed 's/^-default$//')
    "$player" -batchmode -nographics -drive -drive-seed $1 -drive-strategy $strategy -drive-years $2 -drive-week-hashes -drive-data "$scratch/whole$career" \
        > "$scratch/whole$career.log" 2> "$scratch/whole$career.err" || fail "the uninterrupted career of seed $1 ($strategy) failed (log: $scratch/whole$career.log)"
    hashes "$scratch/whole$career.log" > "$scratch/whole$career.hashes"
    [ "$(wc -l < "$scratch/whole$career.hashes")" -ge $(($2 * 48 - 2)) ] || [ "$strategy" = reckless ] ||
        fail "the uninterrupted career of seed $1 hashed $(wc -l < "$scratch/whole$career.hashes") weeks"
}
continued() { # <seed> <years of the uninterrupted career> <save-at:N | stop-at:MOMENT> [strategy] [played-on]
    seed=$1
    years=$2
    point=$3
    strategy=${4:-default}
    career=$seed$(echo "-$strategy" | sed 's/^-default$//')
    name=${point#*:}
    home="$scratch/continued-$career-$(echo "$name" | tr ':' '-')${5:+-$5}"
    case $point in
        save-at:*) saving="-drive-years $name -drive-save-at $name" left=$((years - name)) ;;
        stop-at:*) saving="-drive-years $years -drive-stop-at $name" left=1 ;;
    esac
    # played-on: the saving run plays its whole career after the save, in
    # the same data folder, which then holds more than the save did (the
    # hints seen across games among it).
    [ "${5:-}" = played-on ] && saving="-drive-years $years -drive-save-at $name"
    "$player" -batchmode -nographics -drive -drive-seed $seed -drive-strategy $strategy $saving -drive-save-slot point -drive-data "$home" > "$home.saved.log" 2>&1
    [ $? -eq 0 ] || fail "the career of seed $seed saved at $point failed (log: $home.saved.log)"
    [ -f "$home/data/vezoz3d/driver_point.json" ] || fail "the save of seed $seed at $point left no driver record beside its slot"
    # Every point on its way flies on from where it was: the record holds its bubble.
    grep -o '"pendingPoints":\[[^]]*\]' "$home/data/vezoz3d/slot_point.txt" | grep -o '"pointId":[0-9]*' | sed 's/.*://' | sort > "$home.pending"
    tr -d ' \n' < "$home/data/vezoz3d/driver_point.json" | sed 's/.*"bubbles":\(\[.*\]\),"careerEndWeek".*/\1/' | grep -o '"ids":\[[0-9,]*\]' |
        grep -o '[0-9][0-9]*' | sort > "$home.flying"
    cmp -s "$home.pending" "$home.flying" ||
        fail "the driver record of seed $seed at $point flies $(wc -l < "$home.flying") of the $(wc -l < "$home.pending") points on their way"
    "$player" -batchmode -nographics -drive -drive-seed $seed -drive-strategy $strategy -drive-years $left -drive-load point -drive-week-hashes -drive-data "$home" \
        > "$home.loaded.log" 2>&1 || fail "the career of seed $seed loaded at $point failed (log: $home.loaded.log)"
    hashes "$home.loaded.log" > "$home.hashes"
    first=$(head -1 "$home.hashes" | cut -d' ' -f2)
    [ -n "$first" ] || fail "the career of seed $seed loaded at $point hashed no week"
    # From the week after the load on, week for week as the uninterrupted career.
    tail -n +2 "$home.hashes" > "$home.after"
    [ "$(wc -l < "$home.after")" -ge 40 ] || fail "the career of seed $seed loaded at $point played $(wc -l < "$home.after") weeks after the load"
    sed -n "/^week $first /,\$p" "$scratch/whole$career.hashes" | tail -n +2 | head -n "$(wc -l < "$home.after")" > "$home.expected"
    # A save that came a week late plays on past the uninterrupted career's
    # end: the weeks both played are compared.
    head -n "$(wc -l < "$home.expected")" "$home.after" > "$home.both"
    mv "$home.both" "$home.after"
    [ "$(wc -l < "$home.after")" -ge 40 ] || fail "the career of seed $seed loaded at $point shares $(wc -l < "$home.after") weeks with the uninterrupted one"
    cmp -s "$home.expected" "$home.after" ||
        fail "the career of seed $seed loaded at $point (week $first) differs from the uninterrupted one from $(diff "$home.expected" "$home.after" | sed -n 's/^< week \([0-9]*\) .*/week \1/p' | head -1)"
    echo "seed $seed saved at $point (week $first): $(wc -l < "$home.after") weeks after the load as the uninterrupted career"
}
whole 4 9
for point in save-at:1 save-at:2 save-at:3 save-at:5 save-at:7 stop-at:30 stop-at:100 stop-at:233 stop-at:StartState stop-at:NoticeState02 stop-at:ChoicesState \
    stop-at:ReleaseState stop-at:ReviewState stop-at:MidYearEventState stop-at:NoticeState01; do
    continued 4 9 $point
done
continued 4 9 save-at:2 default played-on
whole 4 5 reckless
continued 4 5 stop-at:replies:2 reckless
whole 2 10
for point in save-at:9 stop-at:204 stop-at:ReviewState; do
    continued 2 10 $point
done

# The engine's log of a driven run: named first, in the run's data folder; standard output is the summary.
log=$(sed -n '1s/^the engine.s log of this run: //p' "$scratch/whole4.log")
[ "$log" = "$scratch/whole4/player.log" ] || fail "the driven run's first line does not name its log in the data folder: $(head -1 "$scratch/whole4.log")"
grep -q "Loading player data from" "$log" || fail "the run's log holds no engine lines"
grep -q "Loading player data from" "$scratch/whole4.log" && fail "the engine's lines reached standard output"
# The run's length, for the floor that plays as many: its frames, the fixed
# steps of the engine's clock and the game time they stood for (0.02 s each).
played=$(grep '^the driven run played ' "$log" | tail -1)
echo "$played" | grep -Eq '^the driven run played [1-9][0-9]* player frames, [1-9][0-9]* fixed steps \([0-9]+\.[0-9]{3} s of game time\)$' ||
  fail "the run's log does not name its frames, fixed steps and game time: $played"
echo "$played" | awk '{ steps = $8; seconds = substr($11, 2); d = steps * 0.02 - seconds; exit (d < 0 ? -d : d) > 0.001 }' ||
  fail "the run's fixed steps and game time disagree: $played"
# The start reads two slots (the settings and the lasting knowledge), each
# answered by the local file, and the first upload notes the missing cloud
# once: three lines however many saves the run makes.
[ "$(grep -c "not supported on this device" "$log")" -le 3 ] || fail "the missing cloud store is told at every save: $(grep -c "not supported on this device" "$log") times"
# Before the summary: the warnings and errors, each once and on one line.
sed '/^career summary/,$d' "$scratch/whole4.log" | grep -v '^week [0-9]* [0-9a-f]*$' > "$scratch/before-summary.txt"
[ -z "$(sort "$scratch/before-summary.txt" | uniq -d)" ] || fail "standard output repeats lines: $(sort "$scratch/before-summary.txt" | uniq -d | head -3)"
grep -q -e '^ *$' -e '^(Filename: ' "$scratch/before-summary.txt" && fail "standard output holds the log's blank and file lines"

# A relative data folder, with a home folder that must stay untouched.
mkdir -p "$scratch/cwd" "$scratch/home"
(cd "$scratch/cwd" && HOME="$scratch/home" XDG_DATA_HOME= "$player" -batchmode -nographics -drive -drive-years 1 -drive-save-at 1 -drive-data here \
    > "$scratch/relative.log" 2>&1) || fail "the career with a relative data folder failed (log: $scratch/relative.log)"
[ -n "$(ls -A "$scratch/cwd/here/data" 2>/dev/null)" ] || fail "the relative data folder holds no data"
[ -z "$(ls -A "$scratch/home" 2>/dev/null)" ] || fail "the run wrote into the home folder: $(ls -A "$scratch/home")"

"$player" -batchmode -nographics -drive -drive-load nothing -drive-data "$scratch/empty" > "$scratch/empty.log" 2>&1
status=$?
[ $status -eq 1 ] || fail "loading an empty slot ended with status $status"
grep -q "no saved game in slot 'nothing'" "$scratch/empty.log" || fail "loading an empty slot did not say so: $(tail -3 "$scratch/empty.log")"
# Ends with the status and says why on standard error (stdout is the summary).
refused() {
    want=$1
    text=$2
    name=$3
    shift 3
    "$player" -batchmode -nographics "$@" > "$scratch/$name.out" 2> "$scratch/$name.err"
    status=$?
    [ $status -eq "$want" ] || fail "$name ended with status $status, not $want"
    grep -qF -e "$text" "$scratch/$name.err" || fail "$name did not say \"$text\" on standard error: $(tail -3 "$scratch/$name.err")"
}

# A slot that cannot be written (its file is a folder here: root may write anywhere).
mkdir -p "$scratch/unwritable/data/vezoz3d/slot_driver.txt"
refused 1 "-drive-save-at: the game could not be saved in slot 'driver': " unwritable \
    -drive -drive-years 1 -drive-save-at 1 -drive-data "$scratch/unwritable"
touch "$scratch/a-file"
refused 1 "cannot make the folder $scratch/a-file/data: Not a directory" not-a-folder -drive -drive-years 1 -drive-data "$scratch/a-file"
refused 2 "-drive-seed only tunes a driven run: add -drive" without-drive -drive-seed 3 -drive-years 1
# A driver record whose held side entry is damaged: the load names the record and what is wrong.
held="$scratch/continued-4-ReleaseState"
grep -q '"kind": "side entry"' "$held/data/vezoz3d/driver_point.json" || fail "the save at the release report holds no side entry in its driver record"
for damage in 's/"kind": "side entry"/"kind": "banner"/|a held screen of an unknown kind: banner' \
    's/"framesLeft": [0-9]*/"framesLeft": 9/|a held screen'"'"'s frames are out of range: 9'; do
    rm -rf "$scratch/damaged-held"
    cp -r "$held" "$scratch/damaged-held"
    sed -i "${damage%%|*}" "$scratch/damaged-held/data/vezoz3d/driver_point.json"
    refused 1 "-drive-load: the driver's record $scratch/damaged-held/data/vezoz3d/driver_point.json does not read: ${damage#*|}" damaged-held \
        -drive -drive-seed 4 -drive-years 1 -drive-load point -drive-data "$scratch/damaged-held"
done
rm -rf "$scratch"
echo "loaded careers play on"
