#!/bin/sh
# What feu.scr /s costs the machine under Wine: the processor time per
# second of wall time, in % of one core, of the saver itself and of what
# runs beside it (Xvfb, wineserver, Wine's explorer.exe), at its own
# 60 frames a second on a private Xvfb of 1920x1080 (or the size given:
# sh scripts/mesure_veille_windows.sh 800x600). A measure, not a test: it
# prints the figures, with the processor's name, and asserts nothing.
set -eu
cd "$(dirname "$0")/.."
. scripts/etapes/prologue.sh
taille=${1:-1920x1080}
secondes=${SECONDES:-20}
sh scripts/windows.sh >/dev/null
scr=$PWD/build/windows/feu.scr

. scripts/etapes/xvfb.sh
serveur="" veille=""
wine_arrete() {
    for p in $veille $serveur; do kill "$p" 2>/dev/null || :; done
    [ -z "$serveur" ] || WINEPREFIX=$tmp/prefixe /usr/lib/wine/wineserver64 -k 2>/dev/null || :
    for p in $veille $serveur; do wait "$p" 2>/dev/null || :; done
    veille="" serveur=""
}
a_la_fin xvfb_arrete
a_la_fin wine_arrete
xvfb_demarre 24 "$taille"
export WINEPREFIX="$tmp/prefixe" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver64 --foreground --persistent &
serveur=$!
/usr/lib/wine/wine64 wineboot --init >"$tmp/wineboot.log" 2>&1

# The pointer still, where the saver finds it.
xdotool mousemove 10 10
/usr/lib/wine/wine64 "$scr" /s >"$tmp/scr.log" 2>&1 &
veille=$!
# Until its window covers the screen.
i=0
until xdotool search --classname feu.scr >/dev/null 2>&1; do
    i=$((i + 1))
    [ $i -lt 600 ] || { echo "mesure_veille_windows.sh: feu.scr made no window"; exit 1; }
    sleep 0.1
done
sleep 3

# temps PID: its user and system time so far, in clock ticks.
temps() {
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat" 2>/dev/null || echo 0
}
explorateurs() {
    for p in /proc/[0-9]*; do
        { tr '\0' '\n' <"$p/environ" | grep -qx "WINEPREFIX=$WINEPREFIX"; } 2>/dev/null || continue
        { tr '\0' ' ' <"$p/cmdline" | grep -q 'explorer\.exe'; } 2>/dev/null && basename "$p"
    done
}
exp=$(explorateurs | tr '\n' ' ')
avant() { for p in $veille $xvfb $serveur $exp; do echo "$p $(temps "$p")"; done; }
avant >"$tmp/avant"
t0=$(date +%s.%N)
sleep "$secondes"
t1=$(date +%s.%N)
avant >"$tmp/apres"
hz=$(getconf CLK_TCK)
processeur=$(sed -n 's/^model name[ \t]*: //p' /proc/cpuinfo | head -n 1)
echo "feu.scr /s under $(/usr/lib/wine/wine64 --version), Xvfb ${taille}x24, ${secondes} s"
echo "processor: $processeur ($(nproc) cores)"
join "$tmp/avant" "$tmp/apres" | while read -r p a b; do
    case $p in
    "$veille") nom="feu.scr" ;;
    "$xvfb") nom="Xvfb" ;;
    "$serveur") nom="wineserver" ;;
    *) nom="explorer.exe" ;;
    esac
    echo "$nom $a $b" | awk -v t0="$t0" -v t1="$t1" -v hz="$hz" \
        '{ printf "  %-13s %5.1f %% of one core\n", $1, 100 * ($3 - $2) / hz / (t1 - t0) }'
done
