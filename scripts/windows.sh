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
# Built twice from the same commit, the zip is the same to the byte: the
# time in feu.exe is SOURCE_DATE_EPOCH, by default the last commit's, or
# without git the date of debian/changelog's top entry, and the zip's times
# are feu.exe's.
#
#   sh scripts/windows.sh              the set-up, then the build
#   sh scripts/windows.sh --preparer   the set-up only: the packages and
#                                      Allegro's source, fetched
#   sh scripts/windows.sh --construire the build only, without apt or the
#                                      network: what the test tree's build runs
#
# Allegro is built once: while its source, the patches and the build
# settings are the same, a second run goes straight to the demo. Nothing is
# written again that its inputs have not changed: feu.exe and feu.scr are
# stripped again only when the demo's build made them anew, and the zip
# made again only when what goes into it changed. Each step writes what it
# says to build/windows/journal/; a step that fails stops the script with
# one line naming it, and no zip is left behind.
set -eu
cd "$(dirname "$0")/.."
racine=$PWD
dest=build/windows
journal=$dest/journal
paquet=allegro4.4
version=4.4.3.1
outils=$racine/windows/mingw-w64-x86_64.cmake

preparer=1 construire=1
case ${1:-} in
--preparer) construire=0 ;;
--construire) preparer=0 ;;
"") ;;
*) echo "windows.sh: unknown option '$1' (--preparer, --construire, or nothing)" >&2; exit 2 ;;
esac

# A run that fails leaves no zip, not even an earlier run's, to pass for
# this run's.
mkdir -p "$journal"
sans_zip() {
    rm -f "$dest"/feu-*windows-x86_64.zip "$dest"/feu-*windows-x86_64.zip.partiel "$dest/SHA256SUMS" "$dest/zip.empreinte"
}
trap '[ $? -eq 0 ] || sans_zip' EXIT
trap 'exit 1' INT TERM HUP

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    if [ -e .git ] && command -v git >/dev/null; then
        SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    else
        SOURCE_DATE_EPOCH=$(date -d "$(sed -n 's/^ -- .*>  //p' debian/changelog | head -n 1)" +%s) || {
            echo "windows.sh: no git and no date in debian/changelog's top entry: set SOURCE_DATE_EPOCH" >&2
            exit 1
        }
    fi
fi
export SOURCE_DATE_EPOCH

echoue() {
    echo "windows.sh: $1 failed; see $journal/$2.log" >&2
    exit 1
}

# plus_recent A B: A is there and was written after B.
plus_recent() {
    [ -n "$(find "$1" -prune -newer "$2" 2>/dev/null)" ]
}

# etape NAME WHAT COMMAND...: runs COMMAND, its output into NAME.log.
etape() {
    nom=$1 quoi=$2
    shift 2
    "$@" >"$journal/$nom.log" 2>&1 || echoue "$quoi" "$nom"
}

root=""
[ "$(id -u)" -eq 0 ] || root="sudo"

# apt-get source needs a deb-src entry for each suite the machine installs
# from. Those it lacks go in a file of the project's own, with the same
# mirror and the same key as the deb entry they go with.
sources_debian() {
    fichier=/etc/apt/sources.list.d/feu-deb-src.sources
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
        done | $root tee -a "$fichier" || return 1
        $root apt-get -o DPkg::Lock::Timeout=900 update
    elif [ -z "$(apt-cache showsrc "$paquet" 2>/dev/null)" ]; then
        $root apt-get -o DPkg::Lock::Timeout=900 update
    fi
}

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

# What Allegro's build depends on; a change in any of it builds it again.
reglages_allegro="-DCMAKE_BUILD_TYPE=Release -DSHARED=OFF -DWANT_EXAMPLES=OFF -DWANT_TESTS=OFF
  -DWANT_TOOLS=OFF -DWANT_DOCS=OFF -DWANT_ALLEGROGL=OFF -DWANT_LOADPNG=OFF -DWANT_LOGG=OFF
  -DWANT_JPGALLEG=OFF"
empreinte_allegro() {
    { echo "$reglages_allegro"; cat "$outils" windows/patches/*.patch; x86_64-w64-mingw32-gcc-win32 --version | head -n 1; } |
        sha256sum | cut -d' ' -f1
}

allegro_a_jour() {
    [ "$(cat "$dest/allegro/empreinte" 2>/dev/null)" = "$(empreinte_allegro)" ]
}

# The set-up: what needs apt and the network, done once.
if [ "$preparer" -eq 1 ]; then
    etape paquets "installing the packages" sh scripts/etapes/dependances.sh --windows
    if ! allegro_a_jour && ! source_presente; then
        etape sources "adding deb-src entries for the machine's Debian mirror" sources_debian
        etape telechargement "getting Allegro's source (apt-get source $paquet)" source_allegro
    fi
fi
[ "$construire" -eq 1 ] || exit 0

if ! allegro_a_jour; then
    source_presente || {
        echo "windows.sh: no Allegro source checked against its .dsc in $dest: sh scripts/windows.sh --preparer fetches it" >&2
        exit 1
    }
    rm -rf "$dest/allegro" "$dest/allegro-source" "$dest/allegro-build"
    mkdir -p "$dest/allegro-source"
    etape depaquetage "unpacking Allegro's source" \
        tar -xf "$(ls "$dest/${paquet}_$version.orig.tar."*)" -C "$dest/allegro-source" --strip-components=1
    for p in windows/patches/*.patch; do
        etape "patch-$(basename "$p" .patch)" "applying $p to Allegro's source" \
            patch -d "$dest/allegro-source" -p1 --forward --batch --fuzz=0 -i "$racine/$p"
    done
    # shellcheck disable=SC2086
    etape allegro-cmake "configuring Allegro" cmake -S "$dest/allegro-source" -B "$dest/allegro-build" \
        -DCMAKE_TOOLCHAIN_FILE="$outils" -DCMAKE_INSTALL_PREFIX="$racine/$dest/allegro" $reglages_allegro
    etape allegro "building Allegro" cmake --build "$dest/allegro-build" -j"$(nproc)"
    etape allegro-installation "installing Allegro into $dest/allegro" cmake --install "$dest/allegro-build"
    empreinte_allegro >"$dest/allegro/empreinte"
    rm -rf "$dest/allegro-source" "$dest/allegro-build"
fi

# The demo's own build: the windows preset (CMakePresets.json), which
# builds in $dest/feu against the Allegro above.
# Configured again only when the presets or the toolchain changed: the
# build's own make runs cmake again when a CMakeLists.txt did.
cache=$dest/feu/CMakeCache.txt
if [ ! -f "$cache" ] || plus_recent CMakePresets.json "$cache" || plus_recent "$outils" "$cache"; then
    etape feu-cmake "configuring the demo" cmake --preset windows
fi
etape feu "building the demo" cmake --build --preset windows -j"$(nproc)"
# Without its symbol table, which only a debugger would read: 0.9 MB, not 1.5.
if [ ! -f "$dest/feu.exe" ] || plus_recent "$dest/feu/feu.exe" "$dest/feu.exe"; then
    etape copie "copying feu.exe" x86_64-w64-mingw32-strip -o "$dest/feu.exe" "$dest/feu/feu.exe"
fi
if [ ! -f "$dest/feu.scr" ] || plus_recent "$dest/feu/feu.scr" "$dest/feu.scr"; then
    etape copie-scr "copying feu.scr" x86_64-w64-mingw32-strip -o "$dest/feu.scr" "$dest/feu/feu.scr"
fi
# The version is CMake's project(VERSION), which the configure step checked
# against Debian's changelog and the AppStream data.
version_feu=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$dest/feu/CMakeCache.txt")
zip=$dest/feu-$version_feu-windows-x86_64.zip

# The notices of what feu.exe and feu.scr link in, each from the copyright
# file of the package it comes from. tests/windows/zip.sh reads the two
# link maps and checks that each one needed is there.
mingw=/usr/share/doc/mingw-w64-x86-64-dev/copyright
gcc=/usr/share/doc/gcc-mingw-w64-x86-64-win32/copyright
titre() {
    printf '\n\n%s\n%s\n\n' "$1" "$(echo "$1" | sed 's/./-/g')"
}
avis() {
    tete="feu $version_feu for Windows: notices of the software it includes"
    echo "$tete"
    echo "$tete" | sed 's/./=/g'
    echo
    echo "feu.exe and feu.scr are two programs, with the libraries below linked"
    echo "into them (Allegro into feu.exe only). Each notice is in its licence's"
    echo "own words, taken from the copyright file of the Debian package they"
    echo "were built with."
    titre "Allegro $version"
    echo "feu.exe's window, keyboard, palette and screen are Allegro's,"
    echo "by Shawn Hargreaves and the Allegro developers: thank you. Allegro is"
    echo "gift-ware; its licence asks for nothing, but a credit is the custom:"
    echo
    sh scripts/etapes/licence.sh /usr/share/doc/liballegro4.4/copyright '*' || return 1
    titre "mingw-w64 runtime"
    echo "The program's start, its threads' storage and parts of its C library"
    echo "are the mingw-w64 runtime's:"
    echo
    sh scripts/etapes/licence.sh "$mingw" '*' || return 1
    titre "gdtoa, in the mingw-w64 runtime"
    echo "Numbers are read and printed by David M. Gay's gdtoa, part of the"
    echo "mingw-w64 runtime:"
    echo
    sh scripts/etapes/licence.sh "$mingw" 'mingw-w64-crt/gdtoa/*' || return 1
    echo
    sh scripts/etapes/licence.sh "$mingw" 'mingw-w64-crt/gdtoa/qnan.c' || return 1
    titre "GCC's runtime libraries"
    exception=$(sed -n '/^GCC RUNTIME LIBRARY EXCEPTION$/,/^Version/s/^Version \([0-9.]*\),.*/\1/p' "$gcc")
    [ -n "$exception" ] || { echo "no GCC Runtime Library Exception in $gcc" >&2; return 1; }
    echo "libgcc, libstdc++ and libssp, GCC's runtime libraries, are under the GNU"
    echo "GPL version 3 with the GCC Runtime Library Exception, version $exception,"
    echo "which lets them be part of a program compiled by GCC under the program's"
    echo "own terms, and requires nothing of it."
}

# The zip is written under another name and renamed once complete. Its
# files go in one order, with one time and one mode, and zip's times are
# local ones: the same bytes on any machine. The time is the one the linker
# put in feu.exe: a zip made again for a text, after a commit that linked
# nothing again, keeps the time of the feu.exe it holds.
empaquette() (
    boite=$dest/zip
    quand=$(TZ=UTC0 x86_64-w64-mingw32-objdump -p "$dest/feu.exe" | sed -n 's/^Time\/Date[ \t]*//p') &&
        temps=$(TZ=UTC0 date -d "$quand" +%s) || return 1
    rm -rf "$boite" && mkdir -p "$boite/feu" &&
        cp "$dest/feu.exe" "$dest/feu.scr" "$boite/feu/" &&
        cp LICENSE "$boite/feu/LICENSE.txt" &&
        sed "s/@VERSION@/$version_feu/g" windows/LISEZMOI.txt >"$boite/feu/README.txt" &&
        avis >"$boite/feu/NOTICES.txt" &&
        chmod 644 "$boite"/feu/*.txt && chmod 755 "$boite/feu/feu.exe" "$boite/feu/feu.scr" &&
        touch -d "@$temps" "$boite"/feu/* || return 1
    # Text files with the line ends Notepad wants.
    cd "$boite" &&
        TZ=UTC0 zip -q -X -l "$racine/$zip.partiel" feu/LICENSE.txt feu/NOTICES.txt feu/README.txt &&
        TZ=UTC0 zip -q -X "$racine/$zip.partiel" feu/feu.exe feu/feu.scr &&
        cd "$racine" && rm -rf "$boite" &&
        unzip -tq "$zip.partiel" &&
        (cd "$dest" && sha256sum "$(basename "$zip").partiel" feu.exe feu.scr | sed 's/\.partiel$//' >SHA256SUMS) &&
        mv "$zip.partiel" "$zip"
)
# What the zip is made of: a change in any of it makes it again (its time
# is in feu.exe).
empreinte_zip() {
    { echo "$version_feu"
      cat "$dest/feu.exe" "$dest/feu.scr" LICENSE windows/LISEZMOI.txt scripts/windows.sh scripts/etapes/licence.sh \
          /usr/share/doc/liballegro4.4/copyright "$mingw" "$gcc"; } | sha256sum | cut -d' ' -f1
}
empreinte=$(empreinte_zip)
if [ ! -f "$zip" ] || [ ! -f "$dest/SHA256SUMS" ] || [ "$(cat "$dest/zip.empreinte" 2>/dev/null)" != "$empreinte" ]; then
    sans_zip
    etape zip "packing $zip" empaquette
    printf '%s\n' "$empreinte" >"$dest/zip.empreinte"
fi
echo "$dest/feu.exe, $dest/feu.scr and $zip are ready, their sums in $dest/SHA256SUMS"
