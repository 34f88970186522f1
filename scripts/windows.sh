#!/bin/sh
# Builds the demo for 64-bit Windows, on Debian, from the same sources as on
# Linux: Allegro 4.4 from Debian's own source package, mended by the patches
# in windows/patches and built as a static library with mingw-w64, then
# build/windows/feu.exe, the screensaver build/windows/feu.scr and
# build/windows/feu-VERSION-windows-x86_64.zip
# (the programs, their licence, a text on running them, the notices of what
# they link in), with SHA256SUMS beside them. The programs the Wine tests run
# are built beside it.
#
#   sh scripts/windows.sh              the set-up, then the build
#   sh scripts/windows.sh --preparer   the set-up only: the packages and
#                                      Allegro's source, fetched
#   sh scripts/windows.sh --construire the build only, without apt or the
#                                      network: cmake --build --preset windows
#
# The build is the windows preset's (CMakePresets.json): Allegro from the
# source fetched here (windows/allegro.cmake), the programs, and what ships,
# stripped and zipped (windows/livraison.cmake); its make does again only
# what its inputs changed, and the test tree's build runs it too. Each step
# writes what it says to build/windows/journal/; a step that fails stops the
# script with one line naming it, and no zip is left behind.
cd "$(dirname "$0")/.."
. scripts/etapes/prologue.sh
racine=$PWD
bref=1
# The folders the preset names: where the source is fetched and what ships
# goes, and the build's.
dest=$(preset_valeur windows FEU_WINDOWS_SORTIE)
arbre=$(preset_valeur windows binaryDir)
journal=$dest/journal
paquet=allegro4.4
version=4.4.3.1

preparer=1 construire=1
case ${1:-} in
--preparer) construire=0 ;;
--construire) preparer=0 ;;
"") ;;
*) echo "windows.sh: unknown option '$1' (--preparer, --construire, or nothing)" >&2; exit 2 ;;
esac

mkdir -p "$journal"
# A build that fails leaves no zip, not even an earlier run's, to pass for
# this run's.
sans_zip() {
    rm -f "$dest"/feu-*windows-x86_64.zip "$dest"/feu-*windows-x86_64.zip.partiel "$dest/SHA256SUMS"
}
# plus_recent A B: A is there and was written after B.
plus_recent() {
    [ -n "$(find "$1" -prune -newer "$2" 2>/dev/null)" ]
}
fini=0
a_la_fin '[ "$fini" -eq 1 ] || sans_zip'

# The orig tarball's sum and name, as the .dsc in $dest gives them.
somme_allegro() {
    dsc=$(ls "$dest/${paquet}"_*.dsc 2>/dev/null) || return 1
    sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ \([0-9a-f]\{64\}\) [0-9]* \(.*\.orig\.tar\.[a-z0-9]*\)$/\1  \2/p' "$dsc"
}

# Whether the tarball fetched earlier is there and is the .dsc's.
source_presente() {
    somme=$(somme_allegro) && [ -n "$somme" ] && [ -f "$dest/${somme##* }" ] &&
        (cd "$dest" && printf '%s\n' "$somme" | sha256sum --quiet -c - >/dev/null 2>&1)
}

# The source tarball, as Debian ships it, checked against the package's .dsc.
# (Run where set -e does not act: each command is checked.)
source_allegro() (
    cd "$dest" || return 1
    rm -f "${paquet}"_*.dsc
    apt-get source --dsc-only "$paquet" || return 1
    dsc=$(ls "${paquet}"_*.dsc) || return 1
    somme=$(cd "$racine" && somme_allegro)
    nom=${somme##* }
    case $nom in
    "${paquet}_$version.orig.tar."*) ;;
    *) echo "$dsc names no orig tarball of Allegro $version, which the patches are made for"; return 1 ;;
    esac
    if ! { [ -f "$nom" ] && printf '%s\n' "$somme" | sha256sum -c -; }; then
        rm -f "$nom"
        apt-get source --tar-only "$paquet" || return 1
        printf '%s\n' "$somme" | sha256sum -c - || return 1
    fi
)

# The set-up: what needs apt and the network, done once.
if [ "$preparer" -eq 1 ]; then
    etape paquets "installing the packages" sh scripts/etapes/dependances.sh --windows
    if ! source_presente; then
        etape sources "adding deb-src entries for the machine's Debian mirror" sh scripts/etapes/sources.sh "$paquet"
        etape telechargement "getting Allegro's source (apt-get source $paquet)" source_allegro
    fi
fi
[ "$construire" -eq 1 ] || { fini=1; exit 0; }

source_presente || {
    echo "windows.sh: no Allegro source checked against its .dsc in $dest: sh scripts/windows.sh --preparer fetches it" >&2
    exit 1
}
# Configured again only when the presets or the toolchain changed: the
# build's own make runs cmake again when a CMakeLists.txt did.
cache=$arbre/CMakeCache.txt
if [ ! -f "$cache" ] || plus_recent CMakePresets.json "$cache" || plus_recent windows/mingw-w64-x86_64.cmake "$cache"; then
    etape feu-cmake "configuring the demo" cmake --preset windows
fi
# A step of the build that fails says so in one line: that line, alone.
cmake --build --preset windows -j"$(nproc)" >"$journal/feu.log" 2>&1 || {
    grep -m 1 '^windows: .* failed; see ' "$journal/feu.log" >&2 ||
        echo "windows.sh: building the demo failed; see $journal/feu.log" >&2
    exit 1
}
# shellcheck disable=SC2034 # read by the end's a_la_fin
fini=1
zip=$(ls "$dest"/feu-*-windows-x86_64.zip)
echo "$dest/feu.exe, $dest/feu.scr and $zip are ready, their sums in $dest/SHA256SUMS"
