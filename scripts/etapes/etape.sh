#!/bin/sh
# One step of a build, run by its CMake rule only when what it makes is
# stale: its output into JOURNAL/NAME.log and, if it fails, one line that
# names it, "WHO: WHAT failed; see JOURNAL/NAME.log".
#   sh scripts/etapes/etape.sh WHO JOURNAL NAME WHAT COMMAND...
. "$(dirname "$0")/prologue.sh"
# shellcheck disable=SC2034 # the prologue's etape reads them
moi=$1 journal=$2 bref=1
shift 2
mkdir -p "$journal"
etape "$@"
