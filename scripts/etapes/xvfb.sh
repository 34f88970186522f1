# Sourced by the scripts that need an X server of their own: a private Xvfb
# on a free display, ended politely so that it removes its socket and lock.
#
#   xvfb_demarre DEPTH [SIZE [OPTION...]]
#                       starts it on a screen of DEPTH bits, 800x600 or SIZE,
#                       with the server's OPTIONs,
#                       sets DISPLAY and xvfb (its process id); if it cannot,
#                       prints the server's own words and returns 1
#   xvfb_arrete         ends it: SIGTERM, SIGKILL after 5 s; never fails
#
# Both keep their files in the folder $tmp, which the caller makes and removes.
# With -noreset: a server that resets each time its last client leaves
# refuses the next one for a moment (ECONNRESET, ENOENT), and xdotool comes
# and goes all the time.

xvfb=""

# Running, and not merely waiting to be reaped?
vivant() {
    [ -r "/proc/$1/stat" ] && ! grep -q '^[0-9]* ([^)]*) Z' "/proc/$1/stat" 2>/dev/null
}

xvfb_demarre() {
    rm -f "$tmp/affichage"
    profondeur=$1 taille=${2:-800x600}
    shift $(($# < 2 ? $# : 2))
    Xvfb -displayfd 3 -screen 0 "${taille}x$profondeur" -nolisten tcp -noreset "$@" 3>"$tmp/affichage" 2>"$tmp/xvfb.log" &
    xvfb=$!
    for _ in $(seq 100); do
        [ -s "$tmp/affichage" ] && break
        vivant "$xvfb" || break
        sleep 0.1
    done
    if [ ! -s "$tmp/affichage" ]; then
        echo "FAIL: Xvfb did not start. It said:" >&2
        cat "$tmp/xvfb.log" >&2
        xvfb_arrete
        return 1
    fi
    DISPLAY=":$(cat "$tmp/affichage")"
    export DISPLAY
}

xvfb_arrete() {
    [ -n "$xvfb" ] || return 0
    kill "$xvfb" 2>/dev/null || :
    for _ in $(seq 50); do
        vivant "$xvfb" || break
        sleep 0.1
    done
    kill -9 "$xvfb" 2>/dev/null || :
    wait "$xvfb" 2>/dev/null || :
    xvfb=""
}
