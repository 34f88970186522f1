#!/bin/sh
# scripts/etapes/licence.sh on a small copyright file of its own: each
# notice word for word, its licence text without the one space of the
# format's indentation but with any further indentation of the text, its
# "." lines empty; a missing stanza or text refused in one line. The zip's
# test takes its notices from the same script, so only this holds the
# script to the copyright file's own words.
. "$(dirname "$0")/../prologue.sh"
licence=$racine/scripts/etapes/licence.sh

cat >"$tmp/copyright" <<'FIN'
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: essai

Files: *
Copyright: 2001 Ada
           2002 Brigitte and others
License: Cadeau

Files: lib/*
Copyright: 2010 Denis
License: Court
 Use it as you like.
 .
   1. Keep this notice.
   2. Say who made it,
	a tab deeper.
 .
 No warranty.

Files: autre/*
Copyright: 2020 Eve
License: Absent

License: Cadeau
 This is a gift.
 .
     Indented five, kept four.
 The end.
FIN

# cas WHAT FILES STATUS OUTPUT ERROR: licence.sh on the file above.
cas() {
    statut=0
    sh "$licence" "$tmp/copyright" "$2" >"$tmp/sortie" 2>"$tmp/erreur" || statut=$?
    [ "$statut" -eq "$3" ] || echoue "$1: status $statut, not $3"
    printf '%s' "$4" >"$tmp/attendu"
    cmp -s "$tmp/sortie" "$tmp/attendu" || {
        echoue "$1: it wrote (then what was expected):"
        od -c "$tmp/sortie" | head -n 20
        od -c "$tmp/attendu" | head -n 20
    }
    [ "$(cat "$tmp/erreur")" = "$5" ] || echoue "$1: it said '$(cat "$tmp/erreur")', not '$5'"
}

cas "the text in the licence's own paragraph" '*' 0 'Copyright 2001 Ada
Copyright 2002 Brigitte and others

This is a gift.

    Indented five, kept four.
The end.
' ''
cas "the text in the stanza" 'lib/*' 0 'Copyright 2010 Denis

Use it as you like.

  1. Keep this notice.
  2. Say who made it,
a tab deeper.

No warranty.
' ''
cas "no such stanza" 'src/*' 1 '' "licence.sh: no stanza for src/* in $tmp/copyright"
cas "a licence with no text" 'autre/*' 1 '' "licence.sh: no text for the licence Absent in $tmp/copyright"
cas "a stanza only by its whole Files field" 'lib' 1 '' "licence.sh: no stanza for lib in $tmp/copyright"
statut=0
sh "$licence" "$tmp/absent" '*' >"$tmp/sortie" 2>&1 || statut=$?
[ "$statut" -eq 1 ] && [ "$(cat "$tmp/sortie")" = "licence.sh: cannot read $tmp/absent" ] ||
    echoue "no copyright file: status $statut, and it said: $(cat "$tmp/sortie")"

bilan
echo "ok: licence.sh"
