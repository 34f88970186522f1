#!/bin/sh
# Makes `apt-get source PACKAGE` possible: it needs a deb-src entry for each
# suite the machine installs from. Those it lacks go in a file of the
# project's own, with the same mirror and the same key as the deb entry
# they go with; apt's lists are updated when an entry was added or PACKAGE's
# source is not known yet. Run by the set-up steps that fetch a source
# (scripts/windows.sh for Allegro, scripts/etapes/giflib.sh for giflib).
# Usage: sh scripts/etapes/sources.sh PACKAGE
set -eu
paquet=$1
fichier=/etc/apt/sources.list.d/feu-deb-src.sources
root=""
[ "$(id -u)" -eq 0 ] || root="sudo"

# The Signed-By of a sources entry, FILE:N as apt names it (the Nth stanza
# of a .sources file, the Nth line of a .list file), as a deb822 field.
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

presents=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Sources' | sort -u)
manquants=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT) $(SOURCESENTRY)' \
                'Identifier: Packages' 'Origin: Debian' | sort -u |
            while read -r uri suite composant entree; do
                printf '%s\n' "$presents" | grep -qxF "$uri $suite $composant" ||
                    echo "$uri $suite $composant $entree"
            done)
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
