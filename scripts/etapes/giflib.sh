#!/bin/sh
# giflib's source for the web page's GIF writer, as Debian builds its
# libgif: the source package fetched with apt-get source into build/giflib,
# every file checked against the sums of its .dsc, then unpacked with
# Debian's patches into build/giflib/source. The version is the one of the
# libgif-dev installed here, which feu-film links to, so that the page and
# feu-film write the same bytes; without it, apt's. Run by
# scripts/web.sh --preparer (and so by scripts/tester.sh): the page's build
# itself reaches neither apt nor the network, and stops, saying so, when
# the source is not there.
#
# Done once: while build/giflib/source is that version's, a second run
# asks nothing of apt. A run that fails leaves no source behind.
set -eu
cd "$(dirname "$0")/../.."
racine=$PWD
dest=build/giflib
paquet=giflib

# Without libgif-dev (the page built alone), any version fetched before
# will do.
voulue=$(dpkg-query -W -f='${source:Version}' libgif-dev 2>/dev/null || :)
if [ -f "$dest/source/gif_lib.h" ] && [ -s "$dest/version" ] &&
    { [ -z "$voulue" ] || [ "$(cat "$dest/version")" = "$voulue" ]; }; then
    exit 0
fi

sh scripts/etapes/sources.sh "$paquet"

rm -rf "$dest"
trap '[ $? -eq 0 ] || rm -rf "$racine/$dest"' EXIT
trap 'exit 1' INT TERM HUP
mkdir -p "$dest"
cd "$dest"
apt-get source --dsc-only "$paquet${voulue:+=$voulue}"
dsc=$(ls "${paquet}"_*.dsc)
version=$(sed -n 's/^Version: //p' "$dsc")
# The .dsc's files by their SHA-256, each fetched and checked.
sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ \([0-9a-f]\{64\}\) [0-9]* \(.*\)$/\1  \2/p' "$dsc" >sommes
[ -s sommes ] || { echo "giflib.sh: $dsc lists no SHA-256 sums" >&2; exit 1; }
apt-get source --download-only "$paquet=$version"
sha256sum -c sommes
# Debian's patches applied, as its libgif was built.
dpkg-source --no-check -x "$dsc" source
echo "$version" >version
echo "giflib $version, checked against $dsc, in $racine/$dest/source"
