#!/usr/bin/env bash
# The engine's own code calls no module by name: every symbol that an object
# of Runtime/ leaves undefined and that only an object of Modules/ defines is
# a call up the native folders (the modules reach the engine, never the other
# way; a module lends the engine what it needs through a slot or a hook it
# installs). The include check sees the headers; this sees the calls, which a
# declaration written by hand or a list included from below hides from it.
#
#   check-engine-calls.sh OBJECT_DIR SOURCE_DIR [STAMP]
#
# OBJECT_DIR is the engine library's object folder (CMakeFiles/vz_engine.dir);
# its objects are of single files (Runtime/..., Modules/...) or of batches
# (Unity/unity_N_cxx.cxx.o), whose batch file names the files it holds. A
# batch that holds files of both folders resolves their calls inside itself:
# its undefined symbols are passed over and its definitions count as the
# engine's, so one boundary batch is checked less closely.
#
# The allowed calls are the module table's entry points, which the engine's
# start-up table runs as its own steps: the table is the one place that
# names every module (cmake/engine-calls-allowed.txt, one demangled name a
# line, with its reason).
#
# Prints each call found with the engine's objects that make it, and exits 1;
# exits 0 (writing STAMP when given) when there is none.
set -euo pipefail

objects="${1:?object folder}"
source_dir="${2:?source folder}"
stamp="${3:-}"
allowed_file="$source_dir/cmake/engine-calls-allowed.txt"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

: > "$work/engine.list"
: > "$work/modules.list"
: > "$work/mixed.list"
while IFS= read -r -d '' object; do
    rel="${object#"$objects"/}"
    case "$rel" in
        Runtime/*) echo "$object" >> "$work/engine.list" ;;
        Modules/*) echo "$object" >> "$work/modules.list" ;;
        Unity/*)
            batch="$objects/${rel%.o}"
            if [ ! -f "$batch" ]; then
                echo "$object" >> "$work/mixed.list"
                continue
            fi
            in_runtime=0
            in_modules=0
            grep -q "\"$source_dir/Runtime/" "$batch" && in_runtime=1
            grep -q "\"$source_dir/Modules/" "$batch" && in_modules=1
            if [ "$in_runtime" = 1 ] && [ "$in_modules" = 1 ]; then
                echo "$object" >> "$work/mixed.list"
            elif [ "$in_modules" = 1 ]; then
                echo "$object" >> "$work/modules.list"
            else
                echo "$object" >> "$work/engine.list"
            fi
            ;;
    esac
done < <(find "$objects" -name '*.o' -print0)

if [ ! -s "$work/engine.list" ] || [ ! -s "$work/modules.list" ]; then
    echo "check-engine-calls: no engine or no module objects under $objects" >&2
    exit 1
fi

# Global definitions (text, data, read-only, weak, unique) of a list of objects.
defined() {
    tr '\n' '\0' < "$1" | xargs -0 -r nm --defined-only --no-sort 2>/dev/null |
        awk 'NF == 3 && $2 ~ /^[TDBRVWu]$/ { print $3 }' | sort -u
}

defined "$work/engine.list" > "$work/engine.defined"
defined "$work/mixed.list" >> "$work/engine.defined"
sort -u -o "$work/engine.defined" "$work/engine.defined"
defined "$work/modules.list" > "$work/modules.defined"

# Each engine object's undefined symbols, as "symbol object".
tr '\n' '\0' < "$work/engine.list" | xargs -0 -r nm -u -A --no-sort 2>/dev/null |
    awk '{ split($1, where, ":"); print $NF, where[1] }' | sort -u > "$work/engine.undefined"

comm -23 "$work/modules.defined" "$work/engine.defined" > "$work/modules.only"
awk 'NR == FNR { only[$1] = 1; next } ($1 in only)' "$work/modules.only" "$work/engine.undefined" > "$work/calls"

# Allowed names, demangled, without their reasons.
sed -e 's/[[:space:]]*#.*$//' -e '/^[[:space:]]*$/d' "$allowed_file" | sort -u > "$work/allowed"

found=0
while read -r symbol object; do
    name="$(printf '%s\n' "$symbol" | c++filt)"
    if grep -qxF -- "$name" "$work/allowed"; then
        continue
    fi
    echo "the engine calls a module: ${object#"$objects"/} uses $name, which only Modules/ defines"
    found=1
done < "$work/calls"

if [ "$found" = 1 ]; then
    exit 1
fi
echo "the engine calls no module ($(wc -l < "$work/engine.list") engine objects, $(wc -l < "$work/modules.list") module objects, $(wc -l < "$work/mixed.list") mixed)"
if [ -n "$stamp" ]; then
    touch "$stamp"
fi
