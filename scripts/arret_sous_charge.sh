#!/bin/sh
# The window test that ends the demo from outside (SIGTERM, SIGINT, the X
# connection dropped), run many times in a row (200 by default) while busy
# loops keep every core loaded: the timing faults it once had showed only
# there. Not part of the test command: it takes about 20 minutes.
# Usage: scripts/arret_sous_charge.sh [runs]
set -eu
cd "$(dirname "$0")/.."
fois="${1:-200}"
sh scripts/dependances.sh --tests
cmake -S . -B build/tests -DFEU_TESTS=ON >/dev/null
cmake --build build/tests -j"$(nproc)" --target tests_fenetre >/dev/null

charges=""
# Runs to its end whatever failed before it.
fin() {
    set +e
    for p in $charges; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
}
trap fin EXIT
trap 'exit 1' INT TERM HUP
for _ in $(seq "$(nproc)"); do
    sh -c 'while :; do :; done' &
    charges="$charges $!"
done

journal=build/arret_sous_charge.log
debut=$(date +%s)
reussis=0
n=0
while [ "$n" -lt "$fois" ]; do
    n=$((n + 1))
    if build/tests/tests/tests_fenetre --gtest_filter='Fenetre.EndsPromptly*' >"$journal" 2>&1; then
        reussis=$((reussis + 1))
    else
        cat "$journal"
        echo "FAIL: run $n of $fois failed, after $reussis in a row passed"
        exit 1
    fi
    [ $((n % 10)) -eq 0 ] && echo "$n of $fois passed, $(( $(date +%s) - debut )) s"
done
echo "PASS: $reussis runs in a row, $(nproc) cores loaded, $(( $(date +%s) - debut )) s"
