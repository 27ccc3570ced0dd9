#!/usr/bin/env bash
# How much the compiler reads: runs the preprocessor over translation units
# with the flags the build uses (build/compile_commands.json) and counts the
# lines of its output. Prints each unit's lines, the median of the game's
# units, headers on their own, and how many units reach the JSON library's
# full header.
#
#   tools/measure-preprocessed.sh [options] [header ...]
#     -b DIR     build folder holding compile_commands.json (default: build)
#     -j N       preprocessors run at once (default: 4)
#     -s REGEX   only units whose path (from the tree's root) matches REGEX
#                (default: every unit of the build)
#     -q         no per-unit lines, only the summary
#   header ...   also preprocessed alone, as a unit that includes only it
#                (default: game/foundation/core/GameDate.h)
#
# The header-weight figures (GameDate.h alone, the game units' median, the
# units reaching the JSON library) come from a configured build folder with
#   tools/measure-preprocessed.sh -q
#
# A unit "reaches" a header when the preprocessor's line markers name it.
# Exits 1 when the preprocessor fails on a unit.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=build
jobs=4
select=''
quiet=0
while getopts 'b:j:s:q' opt; do
    case $opt in
        b) build=$OPTARG ;;
        j) jobs=$OPTARG ;;
        s) select=$OPTARG ;;
        q) quiet=1 ;;
        *) sed -n '2,21p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || set -- game/foundation/core/GameDate.h
case $build in /*) ;; *) build=$root/$build ;; esac
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json: configure first" >&2; exit 2; }

exec python3 - "$root" "$build/compile_commands.json" "$jobs" "$select" "$quiet" "$@" <<'EOF'
import json, re, shlex, statistics, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

root, commands, jobs, select, quiet = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5] == '1'
headers = sys.argv[6:]
heavy = 'nlohmann/json.hpp'

def relative(path):
    return path[len(root) + 1:] if path.startswith(root + '/') else path

def preprocess_args(entry):
    args = entry['arguments'] if 'arguments' in entry else shlex.split(entry['command'])
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ('-o', '-c', '-MF', '-MT', '-MQ'):
            skip = True
            continue
        if a in ('-MD', '-MMD') or a == entry['file']:
            continue
        out.append(a)
    return out

def run(args, source, directory, stdin=None):
    p = subprocess.run(args + ['-E', source], cwd=directory, input=stdin, capture_output=True, text=True)
    if p.returncode != 0:
        return None, p.stderr.strip().splitlines()[:3]
    text = p.stdout
    lines = text.count('\n')
    reaches = re.search(r'^# \d+ "[^"]*' + re.escape(heavy) + '"', text, re.M) is not None
    return (lines, reaches), None

entries = [e for e in json.load(open(commands)) if e['file'].endswith(('.cpp', '.cc', '.c'))]
entries = [e for e in entries if not select or re.search(select, relative(e['file']))]
entries.sort(key=lambda e: relative(e['file']))

def group(path):
    top = path.split('/')[0]
    tests = '/Tests/' in path
    if top in ('Runtime', 'Modules', 'PlatformDependent', 'Classes'):
        top = 'engine'
    elif top not in ('game', 'managed', 'Platform', 'tools', 'fuzz', 'bench'):
        top = 'other'
    return top + ' tests' if tests else top

def unit(e):
    return relative(e['file']), run(preprocess_args(e), e['file'], e['directory'])

failed = False
with ThreadPoolExecutor(jobs) as pool:
    results = list(pool.map(unit, entries))

by_group = {}
for path, (res, err) in results:
    if res is None:
        print(f'FAILED {path}: ' + ' | '.join(err), file=sys.stderr)
        failed = True
        continue
    lines, reaches = res
    if not quiet:
        print(f'{lines:8d} {"J" if reaches else " "} {path}')
    by_group.setdefault(group(path), []).append((lines, reaches))

# A header alone: a unit that includes only it, with a game unit's flags.
game_entry = next((e for e in entries if relative(e['file']).startswith('game/')), entries[0] if entries else None)
print()
for h in headers:
    if game_entry is None:
        break
    src = f'#include "{h}"\n'
    args = preprocess_args(game_entry) + ['-x', 'c++']
    res, err = run(args, '-', root, stdin=src)
    if res is None:
        print(f'FAILED header {h}: ' + ' | '.join(err), file=sys.stderr)
        failed = True
        continue
    print(f'header alone: {res[0]:8d} lines{"  (reaches " + heavy + ")" if res[1] else ""}  {h}')

print()
print(f'{"units":>16} {"count":>6} {"median":>8} {"max":>8} {"total":>11}  reach {heavy}')
order = ['game', 'game tests', 'managed', 'managed tests', 'Platform', 'Platform tests', 'engine', 'engine tests']
for g in order + sorted(k for k in by_group if k not in order):
    if g not in by_group:
        continue
    v = by_group[g]
    ls = [x[0] for x in v]
    print(f'{g:>16} {len(v):6d} {int(statistics.median(ls)):8d} {max(ls):8d} {sum(ls):11d}  {sum(1 for x in v if x[1])}')
allv = [x for v in by_group.values() for x in v]
if allv:
    print(f'{"all":>16} {len(allv):6d} {int(statistics.median(x[0] for x in allv)):8d} {max(x[0] for x in allv):8d} '
          f'{sum(x[0] for x in allv):11d}  {sum(1 for x in allv if x[1])}')
sys.exit(1 if failed else 0)
EOF
