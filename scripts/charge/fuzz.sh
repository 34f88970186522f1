#!/bin/sh
# The parsers' fuzz targets (tests/fuzz/: lit_nombre, lit_frappes with dans,
# the page's address path, feu-film's command line), each run for N minutes
# (10 by default, whole minutes) by libFuzzer, with AddressSanitizer and
# UndefinedBehaviorSanitizer, built by the fuzz preset (clang). Each starts
# from the corpus kept in the tree and grows its own in build/fuzz/corpus/;
# a find, a crash or a property that fails, is written to
# build/fuzz/trouvailles/ and fails the script. Not part of the test
# command, which replays the corpus kept in the tree. To keep a find or new
# inputs that reach new code there: build/fuzz/tests/fuzz/fuzz_NAME -merge=1
# -use_counters=0 tests/fuzz/corpus/NAME build/fuzz/corpus/NAME
# Usage: scripts/charge/fuzz.sh [minutes [target...]]
set -eu
cd "$(dirname "$0")/../.."
minutes="${1:-10}"
[ "$#" -eq 0 ] || shift
cibles="${*:-nombre frappes page film}"
sh scripts/etapes/dependances.sh --tests
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" >/dev/null

trouvailles=build/fuzz/trouvailles
mkdir -p "$trouvailles"
echoues=""
for c in $cibles; do
    journal=build/fuzz/$c.log
    mkdir -p "build/fuzz/corpus/$c"
    echo "fuzz_$c: $minutes minutes on $(grep -m1 '^model name' /proc/cpuinfo | sed 's/.*: //'), load $(cut -d' ' -f1 /proc/loadavg)"
    # The dictionary gives feu-film's option names, which a fuzzer would
    # take long to spell.
    dico=""
    [ ! -f "tests/fuzz/$c.dict" ] || dico="-dict=tests/fuzz/$c.dict"
    statut=0
    # shellcheck disable=SC2086
    "build/fuzz/tests/fuzz/fuzz_$c" -max_total_time=$((minutes * 60)) -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$trouvailles/$c-" $dico "build/fuzz/corpus/$c" "tests/fuzz/corpus/$c" \
        >"$journal" 2>&1 || statut=$?
    # The last status line: executions, coverage (cov: edges, ft: features).
    grep -E '^#[0-9]+' "$journal" | tail -n 1
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec):' "$journal" || :
    if [ "$statut" -ne 0 ]; then
        grep -E -A 3 'property failed|ERROR: |runtime error' "$journal" | head -n 20
        echo "FAIL: fuzz_$c found something (status $statut): $journal, $trouvailles/"
        echoues="$echoues $c"
    fi
done
[ -z "$echoues" ] || exit 1
echo "PASS: nothing found by$(for c in $cibles; do printf ' fuzz_%s' "$c"; done), $minutes minutes each"
