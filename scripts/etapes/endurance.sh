#!/bin/sh
# Soak test: the real demo under Xvfb for a while (600 s by default), with
# Enter held and released at random moments as real X key events. Samples
# the demo's resident memory every second, says how it goes every 10 s, and
# takes a screenshot every 20 s. Passes when the memory stops growing after
# the first seconds, every screenshot differs from the one before, and
# Escape then ends the demo with status 0 within a second. Figures and
# screenshots go to build/endurance/.
# Usage: scripts/etapes/endurance.sh [seconds]
# FEU_EXE and FEU_CALE name an already built demo and interposer (the tests
# do); otherwise they are built here.
set -eu
cd "$(dirname "$0")/../.."
. scripts/etapes/xvfb.sh
duree="${1:-600}"
echauffement=10   # seconds before the memory is taken as settled
marge_ko=1024     # growth allowed after that, in kB

if [ -z "${FEU_EXE:-}" ]; then
    sh scripts/etapes/dependances.sh --tests
    # The test tree's folder, as the preset names it.
    arbre=$(cmake --preset tests | sed -n 's/^-- Build files have been written to: //p')
    [ -n "$arbre" ] || { echo "endurance.sh: cmake --preset tests named no build folder" >&2; exit 1; }
    cmake --build --preset tests -j"$(nproc)" --target feu cale >/dev/null
    FEU_EXE="$arbre/feu"
    FEU_CALE="$arbre/tests/libcale.so"
fi
sortie="$PWD/build/endurance"
rm -rf "$sortie"
mkdir -p "$sortie"

tmp=$(mktemp -d)
demo=""
entree=0
# Runs to its end whatever failed before it.
fin() {
    set +e
    [ "$entree" -eq 1 ] && xdotool keyup Return 2>/dev/null
    if [ -n "$demo" ]; then
        kill -9 "$demo" 2>/dev/null
        wait "$demo" 2>/dev/null
    fi
    xvfb_arrete
    rm -rf "$tmp"
}
trap fin EXIT
trap 'exit 1' INT TERM HUP
xvfb_demarre 24

# The interposer counts the frames as they go, and at the end.
FEU_CALE_JOURNAL="$sortie/journal" FEU_CALE_COMPTE="$sortie/compte" LD_PRELOAD="$FEU_CALE" \
    "$FEU_EXE" >"$sortie/demo.log" 2>&1 &
demo=$!
timeout 10 xdotool search --sync --onlyvisible --class "^Feu$" >/dev/null || {
    echo "FAIL: no window within 10 s. The demo said:"
    cat "$sortie/demo.log"
    exit 1
}

rss() { awk '/^VmRSS/ { print $2 }' "/proc/$demo/status"; }
echo "seconde rss_ko enter" >"$sortie/memoire"
prochain=0
precedente=""
ecarts=0
captures=0
t=0
while [ "$t" -lt "$duree" ]; do
    kill -0 "$demo" 2>/dev/null || { echo "FAIL: the demo ended by itself at ${t} s"; exit 1; }
    ko=$(rss)
    echo "$t $ko $entree" >>"$sortie/memoire"
    if [ $((t % 10)) -eq 0 ]; then
        echo "soak: ${t} s of ${duree}, $(cat "$sortie/compte" 2>/dev/null || echo 0) frames, ${ko} kB resident"
    fi
    if [ "$t" -ge "$prochain" ]; then
        # Hold or let go of Enter for 1 to 8 seconds.
        if [ "$entree" -eq 0 ]; then xdotool keydown Return; entree=1; else xdotool keyup Return; entree=0; fi
        prochain=$((t + 1 + $(od -An -N1 -tu1 /dev/urandom) % 8))
    fi
    if [ $((t % 20)) -eq 10 ]; then
        f="$sortie/ecran-$(printf %04d "$t").xwd"
        xwd -root -silent >"$f"
        somme=$(md5sum <"$f" | cut -d' ' -f1)
        captures=$((captures + 1))
        if [ "$somme" = "$precedente" ]; then
            ecarts=$((ecarts + 1))
            echo "the picture at ${t} s is the same as 20 s before"
        fi
        precedente="$somme"
    fi
    sleep 1
    t=$((t + 1))
done

xdotool keyup Return
entree=0
debut=$(date +%s%N)
xdotool keydown Escape
for _ in $(seq 100); do
    kill -0 "$demo" 2>/dev/null || break
    sleep 0.01
done
xdotool keyup Escape
if kill -0 "$demo" 2>/dev/null; then
    echo "FAIL: still running a second after Escape"
    exit 1
fi
wait "$demo" && statut=0 || statut=$?
demo=""
arret_ms=$(( ($(date +%s%N) - debut) / 1000000 ))

images=$(awk '/^images/ { print $2 }' "$sortie/journal")
awk -v e="$echauffement" -v m="$marge_ko" -v d="$duree" -v im="$images" -v c="$captures" \
    -v s="$statut" -v a="$arret_ms" '
    NR == 1 { next }
    NR == 2 { debut = $2 }
    $1 == e { repere = $2 }
    $1 >= e && $2 > max { max = $2 }
    { fin = $2 }
    END {
        printf "seconds %d, frames %d (%.0f fps), screenshots %d\n", d, im, im / d, c
        printf "resident memory: %d kB at start, %d kB at %d s, %d kB at the end, %d kB at most after %d s\n",
            debut, repere, e, fin, max, e
        printf "Escape: status %s after %d ms\n", s, a
        if (max - repere > m) { print "FAIL: the memory grew by " max - repere " kB after " e " s"; exit 1 }
    }' "$sortie/memoire" | tee "$sortie/bilan"
grep -q FAIL "$sortie/bilan" && exit 1
[ "$ecarts" -eq 0 ] || { echo "FAIL: $ecarts screenshots showed no change"; exit 1; }
[ "$statut" -eq 0 ] || { echo "FAIL: Escape gave status $statut"; exit 1; }
echo "PASS"
