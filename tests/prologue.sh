# Sourced first by the shell tests:
#   racine       the source tree (the folder with CMakePresets.json)
#   tmp          a fresh folder, removed when the script ends
#   echoue TEXT  says "FAIL: TEXT" and counts it in echecs; the test goes on
#   dit_bien NAME EXPECTED FILE
#                FILE must hold EXPECTED, whole: else it says what it
#                held instead, and counts a failure
#   bilan        ends the test: status 1 if anything failed
set -eu
racine=$(cd "$(dirname "$0")" && while [ ! -f CMakePresets.json ] && [ "$PWD" != / ]; do cd ..; done && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 1' INT TERM HUP
echecs=0

echoue() {
    echo "FAIL: $*"
    echecs=$((echecs + 1))
}

dit_bien() {
    if [ "$(cat "$3")" != "$2" ]; then
        echo "FAIL: $1: it said:"
        cat "$3"
        echo "instead of:"
        echo "$2"
        echecs=$((echecs + 1))
    fi
}

bilan() {
    [ "$echecs" -eq 0 ] || exit 1
}
