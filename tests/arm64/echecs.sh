#!/bin/sh
# scripts/arm64.sh when a step cannot be done, on a tree of its own and with
# stand-ins first in PATH for apt, dpkg-deb, the build, file and
# dpkg-buildpackage: no network, and nothing of the system's is asked or
# changed (the packages' stage is a stand-in too). A package missing from
# the sources, a failed download, a package that does not unpack, programs
# or a package's programs built for another machine, a package build
# without its tests' summary: each time a failure status, one line on
# standard error that names the step, and nothing left that the next run
# or the arm64 tests would take for done. Between them, runs that succeed,
# which show the stand-ins make a tree, programs and a package, and that a
# tree once made is kept. The build's stand-in runs on what it makes the
# arm64 build's own check of each program (arm64/machine.cmake), which is
# also run alone, on a real x86-64 program and on an aarch64 header.
. "$(dirname "$0")/../prologue.sh"

arbre=$tmp/arbre
dest=$arbre/build/arm64
faux=$tmp/faux
mkdir -p "$arbre/scripts/etapes" "$arbre/cmake" "$arbre/arm64" "$faux"
cp "$racine/scripts/arm64.sh" "$arbre/scripts/"
cp "$racine/scripts/etapes/prologue.sh" "$racine/scripts/etapes/etape.sh" "$arbre/scripts/etapes/"
cp "$racine/cmake/preset.cmake" "$arbre/cmake/"
cp "$racine/arm64/machine.cmake" "$arbre/arm64/"
cp "$racine/CMakePresets.json" "$arbre/"
printf '#!/bin/sh\n' >"$arbre/scripts/etapes/dependances.sh"
cmake=$(command -v cmake)
# programme FILE MACHINE: FILE, a program for MACHINE (aarch64: the
# 64-bit ELF header of one; x86-64: a copy of this machine's sh). The
# build's stand-in makes its programs with it too.
cat >"$tmp/fonctions" <<'FIN'
programme() {
    if [ "$2" = aarch64 ]; then
        printf '\177ELF\002\001\001\000\000\000\000\000\000\000\000\000\002\000\267\000' >"$1"
    else
        cp "$(command -v sh)" "$1"
    fi
}
FIN
. "$tmp/fonctions"

# What the stand-ins do is told by files in $tmp: sources (the packages
# the sources have), telechargement, depaquetage (present: that step
# fails), machine (what the build makes the programs for: aarch64 or
# x86-64), machine-paquet (what file says the package's are), sans-resume
# (no ctest summary). Each call is logged in appels.
cat >"$faux/apt-cache" <<FIN
#!/bin/sh
echo "apt-cache \$*" >>"$tmp/appels"
while [ "\$1" = -o ]; do shift 2; done
case \$1 in
depends) printf '%s\n' liballegro4-dev libc6 '  Depends: libc6' '<libgl-dev>' ;;
show) for p in \$(cat "$tmp/sources"); do printf 'Package: %s\nVersion: 1.0\n\n' "\$p"; done ;;
esac
FIN
cat >"$faux/apt-get" <<FIN
#!/bin/sh
echo "apt-get \$*" >>"$tmp/appels"
while [ "\$1" = -o ]; do shift 2; done
case \$1 in
update) ;;
download)
    [ ! -e "$tmp/telechargement" ] || { echo "E: Failed to fetch libc6_1.0_arm64.deb" >&2; exit 100; }
    shift
    for p in "\$@"; do echo "\$p" >"\${p}_1.0_arm64.deb"; done
    ;;
*) exit 1 ;;
esac
FIN
cat >"$faux/dpkg-deb" <<FIN
#!/bin/sh
echo "dpkg-deb \$*" >>"$tmp/appels"
case \$1 in
-x)
    [ ! -e "$tmp/depaquetage" ] || { echo "dpkg-deb: error: \$2 is not a Debian format archive" >&2; exit 2; }
    mkdir -p "\$3/usr/bin" "\$3/usr/lib/aarch64-linux-gnu" "\$3/usr/libexec/xscreensaver"
    case \$2 in */feu_*) cp "\$2" "\$3/usr/bin/feu" && cp "\$2" "\$3/usr/bin/feu-film" &&
        cp "\$2" "\$3/usr/libexec/xscreensaver/feu-veille" ;; esac
    ;;
-c) [ "\$(cat "\$2")" != libc6 ] || echo "-rw-r--r-- root/root 1 ./usr/lib/aarch64-linux-gnu/libc.so.6" ;;
-R) mkdir -p "\$3/DEBIAN" ;;
-f) echo "libc6 (>= 2.34)" ;;
*) exit 2 ;;
esac
FIN
# The build: the programs, then each checked as the arm64 build's rule
# does after linking it; reading the presets is cmake's own.
cat >"$faux/cmake" <<FIN
#!/bin/sh
case "\$1" in -DPRESET=*) exec "$cmake" "\$@" ;; esac
echo "cmake \$*" >>"$tmp/appels"
case "\$1 \$2" in
"--preset arm64") ;;
"--build --preset")
    . "$tmp/fonctions"
    mkdir -p build/arm64/feu
    statut=0
    for p in feu feu-film feu-veille; do
        programme build/arm64/feu/\$p "\$(cat "$tmp/machine")"
        sh scripts/etapes/etape.sh arm64 build/arm64/feu/journal machine-\$p "checking that \$p is an aarch64 ELF" \\
            "$cmake" -DPROGRAMME=build/arm64/feu/\$p -P arm64/machine.cmake || statut=1
    done
    exit \$statut
    ;;
*) exit 1 ;;
esac
FIN
cat >"$faux/file" <<'FIN'
#!/bin/sh
[ "$1" = -L ] && shift
for f in "$@"; do echo "$f: ELF 64-bit LSB pie executable, $(cat "$f"), version 1 (SYSV)"; done
FIN
cat >"$faux/dpkg-buildpackage" <<FIN
#!/bin/sh
echo "dpkg-buildpackage \$*" >>"$tmp/appels"
for f in feu_1.0_arm64.deb feu-dbgsym_1.0_arm64.deb feu_1.0_arm64.changes feu_1.0_arm64.buildinfo; do
    cat "$tmp/machine-paquet" >"../\$f"
done
[ -e "$tmp/sans-resume" ] || echo "100% tests passed, 0 tests failed out of 12"
FIN
chmod +x "$faux"/*

# The stand-ins' defaults: every package there, everything for aarch64.
bon() {
    rm -f "$tmp/telechargement" "$tmp/depaquetage" "$tmp/sans-resume" "$tmp/appels"
    printf '%s\n' liballegro4-dev libc6 >"$tmp/sources"
    echo aarch64 >"$tmp/machine"
    echo "ARM aarch64" >"$tmp/machine-paquet"
}

# lance [ARG]: the tree's arm64.sh; its status in $statut, what it said on
# standard error in $tmp/erreur.
lance() {
    statut=0
    (cd "$arbre" && PATH="$faux:$PATH" sh scripts/arm64.sh "$@") </dev/null >"$tmp/sortie" 2>"$tmp/erreur" ||
        statut=$?
}

# reussit NAME [ARG]: a run that must succeed.
reussit() {
    nom=$1
    shift
    lance "$@"
    if [ "$statut" -ne 0 ]; then
        echo "FAIL: $nom: arm64.sh failed (status $statut):"
        cat "$tmp/sortie" "$tmp/erreur"
        echecs=$((echecs + 1))
        return 1
    fi
    echo "ok: $nom"
}

# echoue_avec NAME LINE [ARG]: a run that must fail, with LINE alone on
# standard error.
echoue_avec() {
    nom=$1 attendu=$2 avant=$echecs
    shift 2
    lance "$@"
    [ "$statut" -ne 0 ] || echoue "$nom: arm64.sh succeeded"
    dit_bien "$nom" "$attendu" "$tmp/erreur"
}

# ni NAME PATH...: none of PATH (globs in $dest) is left.
ni() {
    nom=$1
    shift
    for motif in "$@"; do
        for f in "$dest"/$motif; do
            [ ! -e "$f" ] || echoue "$nom: left ${f#"$arbre"/}"
        done
    done
}

# The tree and the programs once, then again: the tree is kept.
bon
reussit "a first run: the tree and the programs" --programmes
for f in sysroot/.empreinte feu/feu feu/feu-film feu/feu-veille; do
    [ -f "$dest/$f" ] || echoue "a first run: no build/arm64/$f"
done
bon
reussit "a second run, nothing changed" --programmes
! grep -q "apt-get .* download" "$tmp/appels" || echoue "a second run, nothing changed: the packages were downloaded again"

# The build alone, as the test tree's build runs it: no apt; and without
# a tree, a line that says how to make it.
bon
reussit "the build alone" --construire
! grep -q "^apt" "$tmp/appels" || echoue "the build alone: it ran $(grep "^apt" "$tmp/appels" | head -n 1)"
mv "$dest/sysroot" "$dest/sysroot.ailleurs"
bon
avant=$echecs
echoue_avec "the build alone, without a tree" \
    "arm64.sh: no arm64 tree in $dest/sysroot: sh scripts/arm64.sh --preparer fetches it" --construire
! grep -qs "^apt" "$tmp/appels" || echoue "the build alone, without a tree: it ran $(grep "^apt" "$tmp/appels" | head -n 1)"
[ "$echecs" -ne "$avant" ] || echo "ok: the build alone, without a tree"
mv "$dest/sysroot.ailleurs" "$dest/sysroot"

# A package the sources no longer have: stopped before anything is fetched.
bon
echo liballegro4-dev >"$tmp/sources"
avant=$echecs
echoue_avec "a package missing from the sources" \
    "arm64.sh: listing the arm64 packages failed: no arm64 package libc6 in the machine's apt sources" --programmes
! grep -q "apt-get .* download" "$tmp/appels" || echoue "a package missing from the sources: packages were downloaded"
[ "$echecs" -ne "$avant" ] || echo "ok: a package missing from the sources"

# A failed download, with a version changed since the tree was made: the old
# tree goes, and the next run makes it afresh.
bon
echo "an older list" >"$dest/sysroot/.empreinte"
touch "$tmp/telechargement"
avant=$echecs
echoue_avec "a failed download" \
    "arm64.sh: downloading the arm64 packages (apt-get download) failed; see build/arm64/journal/telechargement.log"
grep -q "Failed to fetch" "$dest/journal/telechargement.log" || echoue "a failed download: apt-get's words are not in the log"
ni "a failed download" sysroot
[ "$echecs" -ne "$avant" ] || echo "ok: a failed download"

# A package that does not unpack: no tree, only its partial copy.
bon
touch "$tmp/depaquetage"
avant=$echecs
echoue_avec "a package that does not unpack" \
    "arm64.sh: unpacking liballegro4-dev_1.0_arm64.deb (dpkg-deb -x) failed; see build/arm64/journal/depaquetage.log" \
    --programmes
ni "a package that does not unpack" sysroot
[ "$echecs" -ne "$avant" ] || echo "ok: a package that does not unpack"
bon
reussit "the run after: the tree made again" --programmes
grep -q "apt-get .* download" "$tmp/appels" || echoue "the run after: the packages were not downloaded again"
[ -f "$dest/sysroot/.empreinte" ] || echoue "the run after: no tree"

# Programs for another machine: they go, so that neither the tests nor the
# next build take them, and the build's line is the one said.
bon
echo "x86-64" >"$tmp/machine"
avant=$echecs
echoue_avec "programs built for x86-64" \
    "arm64: checking that feu is an aarch64 ELF failed; see build/arm64/feu/journal/machine-feu.log" --programmes
ni "programs built for x86-64" feu/feu feu/feu-film feu/feu-veille
grep -q "is not a 64-bit ELF for aarch64" "$dest/feu/journal/machine-feu.log" 2>/dev/null ||
    echoue "programs built for x86-64: the check's words are not in its log"
[ "$echecs" -ne "$avant" ] || echo "ok: programs built for x86-64"

# The check alone, as the arm64 build runs it after each link, on a copy
# of a real x86-64 program and on an aarch64 header: the first goes, with a
# failure, the second stays.
avant=$echecs
cp "$(command -v sh)" "$tmp/x86-64"
if cmake -DPROGRAMME="$tmp/x86-64" -P "$racine/arm64/machine.cmake" >"$tmp/sortie" 2>&1; then
    echoue "the check passed an x86-64 program"
fi
[ ! -e "$tmp/x86-64" ] || echoue "the check left the x86-64 program"
programme "$tmp/aarch64" aarch64
cmake -DPROGRAMME="$tmp/aarch64" -P "$racine/arm64/machine.cmake" >"$tmp/sortie" 2>&1 ||
    echoue "the check refused an aarch64 header: $(cat "$tmp/sortie")"
[ -e "$tmp/aarch64" ] || echoue "the check removed the aarch64 program"
[ "$echecs" -ne "$avant" ] || echo "ok: the check alone, on x86-64 and aarch64"

# The package, whole, then with its programs for another machine and
# without its tests' summary: neither leaves a package beside the programs,
# and an earlier run's goes too.
bon
reussit "the package" && {
    for f in feu_1.0_arm64.deb feu-dbgsym_1.0_arm64.deb feu_1.0_arm64.changes feu_1.0_arm64.buildinfo; do
        [ -f "$dest/$f" ] || echoue "the package: no build/arm64/$f"
    done
    ni "the package" paquet
}
while IFS='|' read -r nom quoi etape journal; do
    bon
    case $quoi in
    machine) echo "x86-64" >"$tmp/machine-paquet" ;;
    resume) touch "$tmp/sans-resume" ;;
    esac
    avant=$echecs
    echoue_avec "$nom" "arm64.sh: $etape failed; see build/arm64/journal/$journal.log"
    ni "$nom" 'feu_*_arm64.*' 'feu-dbgsym_*_arm64.*'
    [ "$echecs" -ne "$avant" ] || echo "ok: $nom"
done <<FIN
a package whose programs are for x86-64|machine|checking that the package's programs are aarch64 ELF|contenu
a package built without its tests' summary|resume|running the package's tests under qemu (no ctest summary)|paquet
FIN

bilan
