# Sourced first, from the source tree, by the scripts run by hand (the
# measures, the runs under load, the illustrations):
#   tmp               a fresh folder, removed when the script ends
#   a_la_fin COMMAND  runs COMMAND when the script ends, whatever failed
#                     before it; the last given runs first
#   etape NAME WHAT COMMAND...
#                     runs COMMAND, its output into NAME.log in the folder
#                     $journal ($tmp by default); if it fails, shows that
#                     log, says "FAIL: WHAT" and ends the script; with
#                     bref=1, says one line instead on standard error,
#                     "$moi: WHAT failed; see LOG" ($moi: the script's name)
#   arrete WHAT NAME  says that one line of NAME.log, and ends the script
#   preset_valeur PRESET KEY
#                     a value of CMakePresets.json's PRESET (binaryDir,
#                     toolchainFile, a cache variable), relative to the
#                     source tree, the current folder, when within it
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

moi=$(basename "$0")
bref=0

arrete() {
    echo "$moi: $1 failed; see ${journal:-$tmp}/$2.log" >&2
    exit 1
}

etape() {
    nom=$1 quoi=$2
    shift 2
    "$@" >"${journal:-$tmp}/$nom.log" 2>&1 || {
        if [ "$bref" -eq 1 ]; then
            arrete "$quoi" "$nom"
        else
            cat "${journal:-$tmp}/$nom.log"
            echo "FAIL: $quoi"
        fi
        exit 1
    }
}

preset_valeur() {
    v=$(cmake -DPRESET="$1" -DCLE="$2" -P cmake/preset.cmake) && echo "${v#"$PWD"/}"
}
