#!/bin/sh
# What feu-veille costs the machine at its usual 60 frames a second: its
# own processor time per second of running, and the X server's, on a
# 1920x1080 and an 800x600 screen under Xvfb, with MIT-SHM and without it
# (plain XPutImage). Seconds of measure per case: the first argument, 10 by
# default. A benchmark: it prints figures, it asserts nothing.
set -eu
cd "$(dirname "$0")/.."
. scripts/etapes/prologue.sh
duree=${1:-10}
cmake --preset demo >/dev/null
cmake --build --preset demo -j"$(nproc)" >/dev/null
hack=build/demo/feu-veille

. scripts/etapes/xvfb.sh
pid=""
hack_arrete() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
    pid=""
}
a_la_fin xvfb_arrete
a_la_fin hack_arrete

# utime + stime of a process, in clock ticks (after the name, which may
# hold spaces, fields 14 and 15).
temps() {
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}
tic=$(getconf CLK_TCK)
processeur="$(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -n 1) (family $(sed -n 's/^cpu family[^:]*: //p' /proc/cpuinfo | head -n 1), model $(sed -n 's/^model[^:]*: \([0-9]*\)$/\1/p' /proc/cpuinfo | head -n 1))"
echo "feu-veille at 60 frames a second, $duree s a case, on $processeur, $(nproc) processors"
printf '%-10s %-9s %14s %14s\n' screen images "feu-veille" Xvfb
for taille in 1920x1080 800x600; do
    for shm in oui non; do
        if [ "$shm" = oui ]; then
            xvfb_demarre 24 "$taille"
        else
            xvfb_demarre 24 "$taille" -extension MIT-SHM
        fi
        "$hack" --root >"$tmp/hack.log" 2>&1 &
        pid=$!
        # Its first frames, and the server's first requests, are not counted.
        sleep 2
        h0=$(temps "$pid") x0=$(temps "$xvfb") t0=$(date +%s%N)
        sleep "$duree"
        h1=$(temps "$pid") x1=$(temps "$xvfb") t1=$(date +%s%N)
        kill "$pid"
        wait "$pid" 2>/dev/null || :
        pid=""
        xvfb_arrete
        awk -v t="$taille" -v s="$shm" -v h=$((h1 - h0)) -v x=$((x1 - x0)) -v d=$((t1 - t0)) -v tic="$tic" 'BEGIN {
            secondes = d / 1e9
            printf "%-10s %-9s %12.1f %% %12.1f %%\n", t, (s == "oui" ? "MIT-SHM" : "XPutImage"),
                100 * h / tic / secondes, 100 * x / tic / secondes
        }'
    done
done
echo "(percent of one core, averaged over each case)"
