#!/bin/sh
# The install rules, into a scratch DESTDIR: every file where the desktop
# looks for it, and each one passing its own validator.
# Usage: tests/installation.sh BUILD_DIR
. "$(dirname "$0")/prologue.sh"
build_dir="$1"
dest=$tmp

DESTDIR="$dest" cmake --install "$build_dir" --prefix /usr >/dev/null
p="$dest/usr"
id=org.example.feu
for f in bin/feu bin/feu-film share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/man/man6/feu.6 share/man/man1/feu-film.1 libexec/xscreensaver/feu-veille \
    share/xscreensaver/config/feu-veille.xml share/man/man6/feu-veille.6; do
    [ -f "$p/$f" ] || echoue "$f is not installed"
done
[ -x "$p/bin/feu" ] && [ -x "$p/bin/feu-film" ] && [ -x "$p/libexec/xscreensaver/feu-veille" ] ||
    echoue "bin/feu, bin/feu-film or libexec/xscreensaver/feu-veille is not executable"
for n in 16 22 24 32 48 64 128 256; do
    f="$p/share/icons/hicolor/${n}x$n/apps/feu.png"
    # The size in the PNG header (width and height, big-endian, at byte 16).
    taille=$(od -An -j16 -N8 -tu1 "$f" 2>/dev/null | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
    [ "$taille" = "${n}x$n" ] || echoue "icon ${n}x$n: found '$taille'"
done
bilan

desktop-file-validate "$p/share/applications/$id.desktop"
appstreamcli validate --no-net --pedantic "$p/share/metainfo/$id.metainfo.xml"
# The menu entry names the window's class, runs the installed program, and
# shows the installed icon.
classe=$(sed -n 's/^#define BUREAU_CLASSE "\(.*\)"$/\1/p' "$racine/src/bureau.h")
grep -qx "StartupWMClass=$classe" "$p/share/applications/$id.desktop" || echoue "StartupWMClass is not $classe"
grep -qx "Exec=feu" "$p/share/applications/$id.desktop" || echoue "Exec is not feu"
grep -qx "Icon=feu" "$p/share/applications/$id.desktop" || echoue "Icon is not feu"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$p/share/metainfo/$id.metainfo.xml" ||
    echoue "the metainfo does not launch $id.desktop"

# xscreensaver-settings' file for the hack: well formed, named after it,
# and each slider within the hack's range: both ends and the default
# taken, one step below refused.
xml=$p/share/xscreensaver/config/feu-veille.xml
hack=$p/libexec/xscreensaver/feu-veille
xmllint --noout "$xml" || echoue "feu-veille.xml is not well formed"
[ "$(xmllint --xpath 'string(/screensaver/@name)' "$xml")" = feu-veille ] || echoue "feu-veille.xml names another hack"
[ "$(xmllint --xpath 'string(/screensaver/command/@arg)' "$xml")" = --root ] || echoue "feu-veille.xml: no --root"
curseurs=$(xmllint --xpath 'count(//number[@type="slider"])' "$xml")
[ "$curseurs" = 2 ] || echoue "feu-veille.xml has $curseurs sliders, not the pace and the bursts"
n=1
while [ "$n" -le "$curseurs" ]; do
    c="(//number[@type='slider'])[$n]"
    arg=$(xmllint --xpath "string($c/@arg)" "$xml")
    option=${arg% %}
    bas=$(xmllint --xpath "string($c/@low)" "$xml")
    haut=$(xmllint --xpath "string($c/@high)" "$xml")
    defaut=$(xmllint --xpath "string($c/@default)" "$xml")
    for v in "$bas" "$haut" "$defaut"; do
        "$hack" "$option" "$v" --schedule 1 >/dev/null || echoue "feu-veille refuses the slider's $option $v"
    done
    [ "$bas" -le "$defaut" ] && [ "$defaut" -le "$haut" ] || echoue "$option: the default is off the slider"
    # The slider starts where the hack's range does.
    ! "$hack" "$option" $((bas - 1)) --schedule 1 >/dev/null 2>&1 ||
        echoue "feu-veille takes $option $((bas - 1)), below the slider"
    n=$((n + 1))
done
# The hack's defaults are the sliders'.
"$hack" --help | grep -q "default 16667" && [ "$(xmllint --xpath "string(//number[@id='delay']/@default)" "$xml")" = 16667 ] ||
    echoue "the pace's default differs between feu-veille and its settings"
"$hack" --help | grep -q "(default 20)" && [ "$(xmllint --xpath "string(//number[@id='bursts']/@default)" "$xml")" = 20 ] ||
    echoue "the bursts' default differs between feu-veille and its settings"

# groff says nothing when a page is clean; man renders it.
for m in man6/feu.6 man1/feu-film.1 man6/feu-veille.6; do
    avis=$(groff -ww -z -man "$p/share/man/$m" 2>&1)
    [ -z "$avis" ] || echoue "groff, $m: $avis"
done
page() { MANWIDTH=80 man -l "$1" 2>&1; }
rendue=$(page "$p/share/man/man6/feu.6")
for titre in NAME SYNOPSIS DESCRIPTION KEYS "EXIT STATUS" DIAGNOSTICS SIGNALS FILES; do
    echo "$rendue" | grep -q "^$titre" || echoue "feu(6) has no $titre"
done
rendue=$(page "$p/share/man/man1/feu-film.1")
for titre in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS"; do
    echo "$rendue" | grep -q "^$titre" || echoue "feu-film(1) has no $titre"
done
rendue=$(page "$p/share/man/man6/feu-veille.6")
for titre in NAME SYNOPSIS DESCRIPTION OPTIONS SIGNALS FILES "EXIT STATUS"; do
    echo "$rendue" | grep -q "^$titre" || echoue "feu-veille(6) has no $titre"
done
bilan
echo "PASS: $(find "$dest" -type f | wc -l) files installed and valid"
