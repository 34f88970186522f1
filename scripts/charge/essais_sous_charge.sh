#!/bin/sh
# The browser tests (web_*, once web_npm has fetched what they need) and the
# window tests (the tests_x11 cases, and the Windows build's under Wine where
# the build tree has them), run many times (10 by default) while busy loops
# keep every core loaded: on a busy machine a test that waits for a time, or
# for a state beside the one it checks, fails now and then. Ends with each
# test's runs and failures, and fails if any failed; the output of each
# round with a failure stays in build/essais_sous_charge/. Not part of the
# test command: a round takes about 10 minutes under load, 15 with Wine.
# Usage: scripts/charge/essais_sous_charge.sh [runs]
set -eu
cd "$(dirname "$0")/../.."
. scripts/etapes/prologue.sh
. scripts/etapes/charge.sh
fois="${1:-10}"
dossier=build/essais_sous_charge
journal=$dossier
rm -rf "$dossier"
mkdir -p "$dossier"
sh scripts/etapes/dependances.sh --tests
etape configuration 'cmake --preset tests' cmake --preset tests
# The tests' build makes the page and the Windows build too, from this tree
# (Allegro for Windows only the first time).
etape construction 'cmake --build --preset tests' cmake --build --preset tests
wine=0
ctest --test-dir build/tests -N -R '^windows$' | grep -q '^ *Test *#' && wine=1
# What the browser tests need, once: not again each round.
etape npm 'web_npm' ctest --test-dir build/tests --output-on-failure -R '^web_npm$'
motif='^(web_|X11)'
[ "$wine" -eq 0 ] || motif='^(web_|X11|windows$)'

charge_demarre

debut=$(date +%s)
resultats="$dossier/resultats"
: >"$resultats"
n=0
while [ "$n" -lt "$fois" ]; do
    n=$((n + 1))
    avant=$(date +%s)
    tour="$dossier/tour-$n"
    ctest --test-dir build/tests --output-on-failure -R "$motif" -E '^web_npm$' -FS '.*' \
        --output-junit "$PWD/$tour.xml" >"$tour.log" 2>&1 || :
    if [ ! -s "$tour.xml" ]; then
        echo "round $n: ctest gave no results; see $tour.log"
        echo "(ctest) fail" >>"$resultats"
        continue
    fi
    # One line a test: its name and ctest's word for how it went.
    sed -n 's/^[[:space:]]*<testcase name="\([^"]*\)".* status="\([^"]*\)".*/\1 \2/p' "$tour.xml" >"$tour.etats"
    cat "$tour.etats" >>"$resultats"
    rates=$(awk '$2 != "run" { printf " %s", $1 }' "$tour.etats")
    if [ -z "$rates" ]; then
        rm -f "$tour.log" "$tour.xml" "$tour.etats"
        bilan="all passed"
    else
        bilan="failed:$rates (see $tour.log)"
    fi
    echo "round $n of $fois: $(( $(date +%s) - avant )) s, load $(cut -d' ' -f1 /proc/loadavg); $bilan"
done

echo
awk '
    !($1 in runs) { order[++k] = $1 }
    { runs[$1]++; if ($2 != "run") failures[$1]++ }
    END {
        printf "%-82s %5s %9s\n", "test", "runs", "failures"
        for (i = 1; i <= k; i++) {
            t = order[i]
            printf "%-82s %5d %9d\n", t, runs[t], failures[t]
            total += failures[t]
        }
        exit (total > 0)
    }' "$resultats" && statut=0 || statut=1
processeur=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo
echo "$fois rounds in $(( $(date +%s) - debut )) s, $(nproc) cores loaded ($processeur)"
if [ "$statut" -ne 0 ]; then
    echo "FAIL: some tests failed under load"
    exit 1
fi
echo "PASS: every test passed every round"
