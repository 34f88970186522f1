#!/bin/sh
# sh scripts/etapes/licence.sh COPYRIGHT FILES: from a Debian copyright file
# (the machine-readable format), the notice of the stanza whose Files field
# starts with FILES: its copyright lines, then its licence's text, from the
# stanza itself or, when it only names it, from the licence's own paragraph.
# Fails when there is no such stanza or no text for it.
set -eu
[ -r "$1" ] || { echo "licence.sh: cannot read $1" >&2; exit 1; }
awk -v motif="$2" '
function fin() {
    if (fichiers == motif && !trouve) { trouve = 1; droits = c; nom = lic; texte = corps }
    if (fichiers == "" && lic != "" && corps != "") seul[lic] = corps
    fichiers = ""; c = ""; lic = ""; corps = ""; champ = ""
}
/^[ \t]*$/ { fin(); next }
/^[^ \t]/ {
    champ = $0; sub(/:.*/, "", champ)
    valeur = $0; sub(/^[^:]*:[ \t]*/, "", valeur)
    if (champ == "Files") fichiers = valeur
    else if (champ == "Copyright") c = "Copyright " valeur "\n"
    else if (champ == "License") lic = valeur
    next
}
{
    ligne = $0; sub(/^[ \t]+/, "", ligne)
    if (champ == "Copyright") c = c "Copyright " ligne "\n"
    else if (champ == "License") corps = corps (ligne == "." ? "" : substr($0, 2)) "\n"
}
END {
    fin()
    if (!trouve) { print "licence.sh: no stanza for " motif " in " FILENAME > "/dev/stderr"; exit 1 }
    if (texte == "") texte = seul[nom]
    if (texte == "") { print "licence.sh: no text for the licence " nom " in " FILENAME > "/dev/stderr"; exit 1 }
    printf "%s\n%s", droits, texte
}' "$1"
