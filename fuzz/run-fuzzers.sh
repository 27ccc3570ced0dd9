#!/usr/bin/env bash
# Builds the fuzz targets with clang, every engine library instrumented
# (coverage feedback, address and undefined-behaviour sanitizers), and runs
# each target for a while.
#
#   FUZZ_SECONDS   run time per target (default 60)
#   FUZZ_TARGETS   names of the targets to run (default: every fuzz/*.cpp);
#                  names given as arguments take its place
#   FUZZ_PARALLEL  targets run at once (default 1)
#   FUZZ_BUILD_DIR build folder (default build-fuzz)
#
# Each target starts from its replay corpus fuzz/corpus/<name>/, which is only
# read; new corpus entries go to $FUZZ_BUILD_DIR/corpus/<name>/. A crash, leak,
# timeout or out-of-memory input is saved as
# $FUZZ_BUILD_DIR/findings/<name>-crash-<hash> (-leak-, -timeout-, -oom-); the
# run's output is in $FUZZ_BUILD_DIR/logs/<name>.log. Memory is limited to
# 2048 MB per target. The script fails when any target found something.
#
# Packages of the fuzz build, installed here when missing: clang and its
# run-time libraries (libclang-rt-14-dev), besides those of
# deps/debian-packages.txt.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
cd "$root"

seconds="${FUZZ_SECONDS:-60}"
parallel="${FUZZ_PARALLEL:-1}"
build="${FUZZ_BUILD_DIR:-build-fuzz}"
fuzz_packages=(clang libclang-rt-14-dev)

bash deps/install.sh
missing=()
for pkg in "${fuzz_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing missing packages: ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [ $# -gt 0 ]; then
  targets=("$@")
elif [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<< "$FUZZ_TARGETS"
else
  targets=()
  for f in fuzz/*.cpp; do
    name="$(basename "$f" .cpp)"
    targets+=("$name")
  done
fi

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZ_FUZZ=ON \
    -DVZ_TESTS=OFF -DVZ_BENCH=OFF
fi
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/findings" "$build/logs"

run_one() {
  local name="$1"
  mkdir -p "$build/corpus/$name"
  local seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  # Leaks are checked at the end of every input; a slow input is a finding.
  # The schedule's rare features are those seen fewer than 16 times (the
  # default is 255): with the whole engine instrumented an input meets tens of
  # thousands of features, and the default list of rare ones, searched for each
  # of them, took most of the slower targets' time.
  # The processor time the run took goes to <name>.cpu: on a loaded machine
  # the inputs per processor second are the rate on one core of its own.
  local TIMEFORMAT='%3U %3S'
  { time ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}" \
  UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
    "$build/fuzz_$name" "$build/corpus/$name" "${seeds[@]}" \
      -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=25 -print_final_stats=1 -entropic_feature_frequency_threshold=16 \
      -artifact_prefix="$build/findings/$name-" > "$build/logs/$name.log" 2>&1; } 2> "$build/logs/$name.cpu"
}

failed=()
running=0
declare -A pids=()
for name in "${targets[@]}"; do
  run_one "$name" &
  pids[$name]=$!
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
for name in "${!pids[@]}"; do
  wait "${pids[$name]}" || true
done

# exec/s is the target's rate: inputs a second over the whole run; exec/cpu-s
# the inputs per second of processor time (user and system) the run took,
# which is that rate on one core of its own whatever the machine's load.
printf '%-24s %10s %8s %11s %8s %8s  %s\n' target execs exec/s exec/cpu-s cov ft result
for name in "${targets[@]}"; do
  log="$build/logs/$name.log"
  done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)"
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  speed="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
  cpu="$(awk 'NF == 2 { printf "%.3f", $1 + $2 }' "$build/logs/$name.cpu" 2>/dev/null || true)"
  per_cpu="?"
  if [ -n "$execs" ] && [ -n "$cpu" ]; then
    per_cpu="$(awk -v n="$execs" -v t="$cpu" 'BEGIN { if (t > 0) printf "%d", n / t; else print "?" }')"
  fi
  cov="$(echo "$done_line" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')"
  ft="$(echo "$done_line" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')"
  found="$(ls "$build/findings" 2>/dev/null | grep -E "^$name-(crash|leak|timeout|oom)-" || true)"
  if [ -n "$found" ] || [ -z "$done_line" ]; then
    result="FOUND: $(echo "$found" | tr '\n' ' ')"
    [ -n "$found" ] || result="did not finish (see $log)"
    failed+=("$name")
  else
    result=ok
  fi
  printf '%-24s %10s %8s %11s %8s %8s  %s\n' "$name" "${execs:-?}" "${speed:-?}" "$per_cpu" "${cov:-?}" "${ft:-?}" "$result"
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found problems in: ${failed[*]}" >&2
  exit 1
fi
