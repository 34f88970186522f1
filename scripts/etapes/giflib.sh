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
# asks nothing of apt. A run that fails leaves no source behind. The deb-src entries are added as scripts/windows.sh
# adds them for Allegro's source.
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

root=""
[ "$(id -u)" -eq 0 ] || root="sudo"

# apt-get source needs a deb-src entry for each suite the machine installs
# from: those it lacks go in a file of the project's own, with the same
# mirror and the same key as the deb entry they go with (scripts/windows.sh's
# own, for Allegro, writes the same file).
fichier=/etc/apt/sources.list.d/feu-deb-src.sources
presents=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Sources' | sort -u)
manquants=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT) $(SOURCESENTRY)' \
                'Identifier: Packages' 'Origin: Debian' | sort -u |
            while read -r uri suite composant entree; do
                printf '%s\n' "$presents" | grep -qxF "$uri $suite $composant" ||
                    echo "$uri $suite $composant $entree"
            done)
cle_de() {
    f=${1%:*} n=${1##*:}
    case $f in
    *.sources)
        awk -v n="$n" '
            /^[ \t]*$/ { if (dans) k++; dans = 0; suite = 0; next }
            /^#/ { next }
            { if (!dans) dans = 1 }
            k + 1 == n && tolower($0) ~ /^signed-by:/ { print; suite = 1; next }
            k + 1 == n && suite && /^[ \t]/ { print; next }
            { suite = 0 }' "$f"
        ;;
    *)
        sed -n "${n}p" "$f" | sed -n 's/.*[[ ]signed-by=\([^] ]*\).*/Signed-By: \1/p'
        ;;
    esac
}
if [ -n "$manquants" ]; then
    echo "Adding deb-src entries in $fichier:"
    printf '%s\n' "$manquants" | while read -r uri suite composant entree; do
        echo
        echo "Types: deb-src"
        echo "URIs: $uri"
        echo "Suites: $suite"
        echo "Components: $composant"
        cle_de "$entree"
    done | $root tee -a "$fichier"
    $root apt-get -o DPkg::Lock::Timeout=900 update
elif [ -z "$(apt-cache showsrc "$paquet" 2>/dev/null)" ]; then
    $root apt-get -o DPkg::Lock::Timeout=900 update
fi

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
