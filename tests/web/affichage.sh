#!/bin/sh
# Runs the command given on an X display of its own, an Xvfb large enough
# for the largest window the tests open, ended with the command. WebKitGTK
# has no headless mode: its tests run this way. If Xvfb cannot start, says
# what it said and fails.
# Usage: tests/web/affichage.sh COMMAND...
set -eu
tmp=$(mktemp -d "${TMPDIR:-/tmp}/feu-affichage.XXXXXX")
. "$(dirname "$0")/../../scripts/etapes/xvfb.sh"
fin() {
    xvfb_arrete
    rm -rf "$tmp"
}
trap fin EXIT
trap 'exit 1' INT TERM HUP
xvfb_demarre 24 2000x1400 || exit 1
"$@"
