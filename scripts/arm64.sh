#!/bin/sh
# Builds the demo, feu-film and feu-veille for 64-bit ARM Linux (Raspberry
# Pi OS on a Pi 3, 4 or 5) on this x86-64 Debian machine, and tests them under qemu:
#   sh scripts/arm64.sh             the tree, the programs, then the Debian
#                                   package build/arm64/feu_VERSION_arm64.deb
#                                   (and its debug symbols), its own tests
#                                   run under qemu
#   sh scripts/arm64.sh --programmes  the tree and the programs only (preset
#                                   arm64, into build/arm64/feu): what the
#                                   test tree's arm64 tests run
#   sh scripts/arm64.sh --preparer  the tree only: the set-up, which needs
#                                   apt and the network
#   sh scripts/arm64.sh --construire  the programs only, against the tree
#                                   made before, without apt or the network:
#                                   cmake --build --preset arm64, which the
#                                   test tree's build runs too
#
# The arm64 libraries come from the machine's own apt sources, fetched with
# a private apt state under build/arm64/apt (its own lists and cache, arm64
# its only architecture, no installed package) and unpacked with dpkg-deb
# into build/arm64/sysroot. Nothing of the system changes: no foreign
# architecture is added to dpkg, no arm64 package is installed.
#
# Each step writes what it says to build/arm64/journal/; a step that fails
# stops the script with one line naming it.
cd "$(dirname "$0")/.."
. scripts/etapes/prologue.sh
racine=$PWD
bref=1
# The folders the preset names: the tree's, beside which the rest goes, and
# the build's.
sysroot=$racine/$(preset_valeur arm64 FEU_SYSROOT)
arbre=$(preset_valeur arm64 binaryDir)
dest=$(dirname "${sysroot#"$racine"/}")
journal=$dest/journal
etat=$racine/$dest/apt

preparer=1 construire=1 seulement_programmes=0
case ${1:-} in
--programmes) seulement_programmes=1 ;;
--preparer) construire=0 ;;
--construire) preparer=0 seulement_programmes=1 ;;
"") ;;
*) echo "arm64.sh: unknown option '$1' (--programmes, --preparer, --construire, or nothing)" >&2; exit 2 ;;
esac

mkdir -p "$journal"

# plus_recent A B: A is there and was written after B.
plus_recent() {
    [ -n "$(find "$1" -prune -newer "$2" 2>/dev/null)" ]
}

# What the build links against (debian/control's Build-Depends, with the
# X headers Allegro's own include), what the benchmarks link, and the C++
# runtime the programs run with under qemu; apt adds what these depend on.
racines="liballegro4-dev libgif-dev libgtest-dev libx11-dev libxext-dev libxxf86vm-dev libxcursor-dev
  libbenchmark-dev libstdc++6"

# apt with a state of its own: the system's sources and settings, but its
# own lists and cache, arm64 alone, and nothing installed. No lock: the
# state is this script's alone, and it has no business with dpkg's.
apt_prive() {
    commande=$1
    shift
    "$commande" -o Dir::State="$etat/etat" -o Dir::State::Lists="$etat/listes" -o Dir::Cache="$etat/cache" \
        -o Dir::State::status=/dev/null -o APT::Architecture=arm64 -o APT::Architectures=arm64 \
        -o Acquire::Languages=none -o Acquire::IndexTargets::deb-src::Sources::DefaultEnabled=false \
        -o APT::Sandbox::User="$(id -un)" -o Debug::NoLocking=true "$@"
}

# The packages to fetch: the roots and every package they depend on, by
# name, without recommends; virtual names (<...>) stand for one of these.
liste() {
    # shellcheck disable=SC2086
    apt_prive apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
        --no-replaces --no-enhances $racines | grep -v '^[ <]' | sort -u
}

if [ "$preparer" -eq 1 ]; then
    etape paquets "installing the packages" sh scripts/etapes/dependances.sh --arm64

    # A tree already made from the same list of packages and versions is kept.
    mkdir -p "$etat/etat" "$etat/listes/partial" "$etat/cache/archives/partial"
    etape apt-update "reading the machine's apt sources for arm64 (a private apt-get update into $etat)" \
        apt_prive apt-get update
    etape liste "listing the arm64 packages (apt-cache depends)" liste
    paquets=$(cat "$journal/liste.log")
    [ -n "$paquets" ] || arrete "listing the arm64 packages (apt-cache depends gave none)" liste
    # shellcheck disable=SC2086
    versions=$(apt_prive apt-cache show --no-all-versions $paquets 2>/dev/null | sed -n 's/^\(Package\|Version\): //p' | paste -d' ' - -)
    for p in $paquets; do
        printf '%s\n' "$versions" | grep -q "^$p " || {
            echo "arm64.sh: listing the arm64 packages failed: no arm64 package $p in the machine's apt sources" >&2
            exit 1
        }
    done
    empreinte=$(printf '%s\n' "$versions" | sha256sum | cut -d' ' -f1)
    if [ "$(cat "$sysroot/.empreinte" 2>/dev/null)" != "$empreinte" ] || [ ! -d "$etat/arbres" ]; then
        rm -rf "$sysroot" "$etat/debs"
        mkdir -p "$etat/debs"
        echo "arm64.sh: downloading $(echo "$paquets" | wc -l) arm64 packages into $etat/debs:" \
            "$(echo "$paquets" | tr '\n' ' ')"
        # shellcheck disable=SC2086
        (cd "$etat/debs" && apt_prive apt-get download $paquets) >"$journal/telechargement.log" 2>&1 ||
            arrete "downloading the arm64 packages (apt-get download)" telechargement
        echo "arm64.sh: downloaded $(du -ck "$etat"/debs/*.deb | tail -n 1 | cut -f1) KB"
        rm -rf "$sysroot.partiel" "$etat/arbres"
        mkdir -p "$sysroot.partiel" "$etat/arbres"
        for d in "$etat"/debs/*.deb; do
            dpkg-deb -x "$d" "$sysroot.partiel" >>"$journal/depaquetage.log" 2>&1 ||
                arrete "unpacking $(basename "$d") (dpkg-deb -x)" depaquetage
            # Each library package again, with its control files, as a package
            # build tree: where dpkg-shlibdeps reads the symbols files.
            if dpkg-deb -c "$d" | grep '/lib/aarch64-linux-gnu/lib[^/]*\.so\.[0-9]' >/dev/null; then
                arbre=$etat/arbres/$(basename "$d" .deb)
                dpkg-deb -R "$d" "$arbre" >>"$journal/depaquetage.log" 2>&1 ||
                    arrete "unpacking $(basename "$d") (dpkg-deb -R)" depaquetage
            fi
        done
        # Absolute links (libfoo.so -> /lib/...) are moved into the tree.
        find "$sysroot.partiel" -type l | while read -r l; do
            cible=$(readlink "$l")
            case $cible in /*) ln -sfn "$sysroot$cible" "$l" ;; esac
        done
        printf '%s\n' "$empreinte" >"$sysroot.partiel/.empreinte"
        mv "$sysroot.partiel" "$sysroot"
    fi
fi
[ "$construire" -eq 1 ] || exit 0
[ -f "$sysroot/.empreinte" ] || {
    echo "arm64.sh: no arm64 tree in $sysroot: sh scripts/arm64.sh --preparer fetches it" >&2
    exit 1
}

# The programs, the hooks the window tests preload and the benchmarks: the
# arm64 preset (CMakePresets.json), against the tree above; the build
# checks that each program is aarch64 (arm64/machine.cmake). Configured
# again only when the presets or the toolchain changed, or the tree was
# made anew: the build's own make runs cmake again when a CMakeLists.txt did.
cache=$arbre/CMakeCache.txt
if [ ! -f "$cache" ] || plus_recent CMakePresets.json "$cache" || plus_recent arm64/aarch64-linux-gnu.cmake "$cache" ||
    plus_recent "$sysroot/.empreinte" "$cache"; then
    etape feu-cmake "configuring the programs (preset arm64)" cmake --preset arm64
fi
# A step of the build that fails says so in one line: that line, alone.
cmake --build --preset arm64 -j"$(nproc)" >"$journal/feu.log" 2>&1 || {
    grep -m 1 '^arm64: .* failed; see ' "$journal/feu.log" >&2 || arrete "building the programs (preset arm64)" feu
    exit 1
}
echo "arm64.sh: $arbre/feu, $arbre/feu-film and $arbre/feu-veille are built"
[ "$seulement_programmes" -eq 0 ] || exit 0

# The Debian package, built the Debian way for arm64 from the tree as it is,
# committed or not, less the builds. Three things differ from a build on a
# Pi, each the usual answer to building against packages not installed:
# - dpkg-buildpackage -d: the build dependencies are in the tree above,
#   not installed (liballegro4-dev is not Multi-Arch, so it could not be
#   installed beside amd64's anyway);
# - FEU_SYSROOT: debian/rules then configures with the toolchain file and
#   the tree, which brings the host's pkg-config reading the tree's .pc
#   files, in place of the aarch64-linux-gnu-pkg-config debhelper names and
#   only installed arm64 packages would make useful;
# - FEU_ARBRES: dh_shlibdeps reads the libraries' symbols files from the
#   packages as unpacked above (dpkg-shlibdeps -S), dpkg's database having
#   none for arm64.
# The package's tests run at build time, under qemu with the tree's loader;
# those matching FEU_PAQUET_SAUF, a ctest -E pattern, are left out (the
# test tree runs them itself).
paquet=$racine/$dest/paquet
rm -rf "$paquet" "$dest"/feu_*_arm64.* "$dest"/feu-dbgsym_*_arm64.deb
mkdir -p "$paquet/feu"
tar --exclude-vcs --exclude=./build --exclude='./obj-*' --exclude=./debian/feu --exclude=./debian/feu-dbgsym \
    --exclude=./debian/.debhelper --exclude=./debian/files --exclude='./debian/*.substvars' \
    --exclude=./debian/debhelper-build-stamp -cf - . | tar -xf - -C "$paquet/feu"
debut=$(date +%s)
echo "arm64.sh: building the package and running its tests under qemu (log: $journal/paquet.log)"
# qemu runs the tests' programs (crossbuildcanrunhostbinaries), and the
# compilers are the cross ones.
(cd "$paquet/feu" && FEU_SYSROOT=$sysroot FEU_ARBRES=$etat/arbres CC=aarch64-linux-gnu-gcc \
    CXX=aarch64-linux-gnu-g++ DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }crossbuildcanrunhostbinaries" \
    dpkg-buildpackage -a arm64 -d -b -us -uc -j"$(nproc)") >"$journal/paquet.log" 2>&1 || {
    tail -n 30 "$journal/paquet.log" >&2
    arrete "building the package for arm64 (dpkg-buildpackage -a arm64)" paquet
}
# Checked where it was built, and only then moved beside the programs: a
# package that fails here is not left where the package's test takes it.
resultats=""
for f in "$paquet"/feu_*_arm64.deb "$paquet"/feu-dbgsym_*_arm64.deb "$paquet"/feu_*_arm64.changes \
    "$paquet"/feu_*_arm64.buildinfo; do
    [ -e "$f" ] || arrete "building the package for arm64 (no $(basename "$f"))" paquet
    resultats="$resultats $f"
done
tests=$(sed -n 's/.*\([0-9][0-9]*\)% tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\3 run, \2 failed/p' \
    "$journal/paquet.log" | tail -n 1)
[ -n "$tests" ] || arrete "running the package's tests under qemu (no ctest summary)" paquet
# Its programs, as the package ships them.
(dpkg-deb -x "$(ls "$paquet"/feu_*_arm64.deb)" "$paquet/contenu" && cd "$paquet/contenu/usr" &&
    file -L bin/feu bin/feu-film libexec/xscreensaver/feu-veille) >"$journal/contenu.log" 2>&1 ||
    arrete "reading the package's programs" contenu
[ "$(grep -c 'ELF 64-bit LSB .*ARM aarch64' "$journal/contenu.log")" -eq 3 ] ||
    arrete "checking that the package's programs are aarch64 ELF" contenu
# shellcheck disable=SC2086
mv $resultats "$dest/"
deb=$(ls "$dest"/feu_*_arm64.deb)
echo "arm64.sh: $deb ($(wc -c <"$deb") bytes) and its debug symbols built in $(( $(date +%s) - debut )) s;" \
    "its tests under qemu: $tests${FEU_PAQUET_SAUF:+ (not those matching $FEU_PAQUET_SAUF)}"
echo "arm64.sh: Depends: $(dpkg-deb -f "$deb" Depends)"
rm -rf "$paquet"
