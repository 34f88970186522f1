#!/bin/sh
# Every window test (tests_x11, the whole program: its own Xvfb servers,
# openbox, the window manager that maps nothing), run many times in a row
# (30 by default) while busy loops keep every core loaded: a first run on a
# busy machine once failed there. Not part of the test command: a run of the
# suite takes about a minute under load.
# Usage: scripts/charge/fenetre_sous_charge.sh [runs [gtest-filter]]
set -eu
cd "$(dirname "$0")/../.."
. scripts/etapes/prologue.sh
. scripts/etapes/charge.sh
fois="${1:-30}"
filtre="${2:-*}"
sh scripts/etapes/dependances.sh --tests
cmake --preset tests >/dev/null
cmake --build --preset tests -j"$(nproc)" --target tests_x11 >/dev/null

charge_demarre

journal=build/fenetre_sous_charge.log
debut=$(date +%s)
reussis=0
n=0
while [ "$n" -lt "$fois" ]; do
    n=$((n + 1))
    avant=$(date +%s)
    if build/tests/tests/tests_x11 --gtest_filter="$filtre" >"$journal" 2>&1; then
        reussis=$((reussis + 1))
    else
        cat "$journal"
        echo "FAIL: run $n of $fois failed, after $reussis in a row passed"
        exit 1
    fi
    echo "$n of $fois passed in $(( $(date +%s) - avant )) s, load $(cut -d' ' -f1 /proc/loadavg)"
    grep -E '^(wmctrl -c|Alt\+F4):' "$journal" || :
done
echo "PASS: $reussis runs in a row, $(nproc) cores loaded, $(( $(date +%s) - debut )) s"
