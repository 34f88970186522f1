# Sourced first, from the source tree, by the scripts run by hand (the
# measures, the runs under load, the illustrations):
#   tmp               a fresh folder, removed when the script ends
#   a_la_fin COMMAND  runs COMMAND when the script ends, whatever failed
#                     before it; the last given runs first
#   etape NAME WHAT COMMAND...
#                     runs COMMAND, its output into NAME.log in the folder
#                     $journal ($tmp by default); if it fails, shows that
#                     log, says "FAIL: WHAT" and ends the script
# The shell tests have theirs: tests/prologue.sh.
set -eu
tmp=$(mktemp -d)
fins=""

a_la_fin() {
    fins="$1
$fins"
}

fin() {
    set +e
    eval "$fins"
    fins=""
    rm -rf "$tmp"
}
trap fin EXIT
trap 'exit 1' INT TERM HUP

etape() {
    nom=$1 quoi=$2
    shift 2
    "$@" >"${journal:-$tmp}/$nom.log" 2>&1 || {
        cat "${journal:-$tmp}/$nom.log"
        echo "FAIL: $quoi"
        exit 1
    }
}
