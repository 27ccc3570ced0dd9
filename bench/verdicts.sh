#!/usr/bin/env bash
# The benchmarks' verdicts: every benchmark whose headline judges a figure
# against its goal ("(goal: ..., met)" or "(goal: ..., not met)") is run from
# a Release build, and each such headline is printed under the benchmark's
# name. Exits 1 when a headline says "not met", when a benchmark fails or
# prints no verdict, so that a lost goal cannot pass unseen.
#   bench/verdicts.sh --targets     the benchmark targets, for the build
#   bench/verdicts.sh <build dir>   run them from that build
# The benchmarks are found in the sources: a benchmark that gains a goal
# joins the run by printing its verdict in the same form.
set -u
cd "$(dirname "$0")/.."

benchmarks=$(grep -l -E '"met" : "not met"' bench/*.cpp | sed -e 's|^bench/||' -e 's|\.cpp$||' | sort)
if [ "${1:-}" = "--targets" ]; then
    for name in $benchmarks; do
        printf 'bench_%s ' "$name"
    done
    echo
    exit 0
fi

build=${1:?usage: bench/verdicts.sh <build dir> | --targets}
if ! grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" 2>/dev/null; then
    echo "bench-verdicts: $build is not a Release build; the goals are judged on Release figures"
    exit 1
fi
logs="$build/bench-verdicts"
mkdir -p "$logs"
# The players the benchmarks start open SDL's sound output (the silent driver
# unless one is chosen, as make test gives it).
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

verdict='\(goal: [^()]*, (met|not met)\)'
met=0
missed=0
failed=""
for name in $benchmarks; do
    program="$build/bench_$name"
    log="$logs/$name.txt"
    echo "== $name"
    if [ ! -x "$program" ]; then
        echo "   not built ($program)"
        failed="$failed $name"
        continue
    fi
    "$program" > "$log" 2>&1
    status=$?
    # The headlines, without the colour codes of the benchmark library.
    lines=$(sed -e 's/\x1b\[[0-9;]*m//g' "$log" | grep -E "$verdict")
    if [ -n "$lines" ]; then
        printf '%s\n' "$lines" | sed 's/^/   /'
    fi
    if [ $status -ne 0 ] || [ -z "$lines" ]; then
        echo "   the benchmark failed (status $status) or printed no verdict; its output: $log"
        failed="$failed $name"
        continue
    fi
    met=$((met + $(printf '%s\n' "$lines" | grep -c -E '\(goal: [^()]*, met\)')))
    missed=$((missed + $(printf '%s\n' "$lines" | grep -c -E '\(goal: [^()]*, not met\)')))
done

echo "bench-verdicts: $met goals met, $missed not met${failed:+; failed or silent:$failed}"
[ $missed -eq 0 ] && [ -z "$failed" ]
