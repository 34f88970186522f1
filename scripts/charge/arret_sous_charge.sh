#!/bin/sh
# The window test that ends the demo from outside (SIGTERM, SIGINT, the X
# connection dropped), run many times in a row (200 by default) while busy
# loops keep every core loaded: the timing faults it once had showed only
# there. Not part of the test command: it takes about 20 minutes.
# Usage: scripts/charge/arret_sous_charge.sh [runs]
exec sh "$(dirname "$0")/fenetre_sous_charge.sh" "${1:-200}" 'X11.EndsPromptly*'
