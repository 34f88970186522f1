# Sourced after prologue.sh by the scripts that run tests while the machine
# is busy:
#   charge_demarre    a busy loop on every core, until the script ends

charges=""

charge_demarre() {
    a_la_fin charge_arrete
    for _ in $(seq "$(nproc)"); do
        sh -c 'while :; do :; done' &
        charges="$charges $!"
    done
}

charge_arrete() {
    for p in $charges; do
        kill "$p" 2>/dev/null
        wait "$p" 2>/dev/null
    done
    charges=""
}
