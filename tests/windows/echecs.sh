#!/bin/sh
# scripts/windows.sh when a step cannot be done, on a copy of the tree:
# the build before the set-up, Allegro's source cannot be had (apt-get
# source fails, through a stand-in first in PATH), a patch no longer
# applies to it, or a copyright file has no stanza for a notice the zip
# quotes from it. Each time: a failure status, one line that names the step
# and nothing else, and no zip nor SHA256SUMS, not even those an earlier
# run left. Then which steps of the windows preset's build run again:
# none of Allegro's when nothing changed, all of them when a patch was
# edited; no strip, zip or apt with nothing changed, and only what an
# edit touches.
. "$(dirname "$0")/../prologue.sh"

# Fresh copy of the tree in $tmp/arbre, an old zip in its build folder.
copie() {
    rm -rf "$tmp/arbre"
    mkdir -p "$tmp/arbre/build/windows"
    # Without git, which a fresh machine may not have, nor the build folders.
    tar -C "$racine" --exclude=./.git --exclude='./build*' --exclude='./obj-*' -cf - . | tar -C "$tmp/arbre" -xf -
    echo "an earlier run's zip" >"$tmp/arbre/build/windows/feu-0.9-windows-x86_64.zip"
    echo "an earlier run's sums" >"$tmp/arbre/build/windows/SHA256SUMS"
}

# cas NAME LINE [ENV...]: runs the copy's windows.sh, with ENV, and checks.
cas() {
    nom=$1 attendu=$2 avant=$echecs
    shift 2
    allegro=$tmp/arbre/build/windows/allegro/lib/liballeg.a
    deja=""
    [ ! -e "$allegro" ] || deja=oui
    statut=0
    # shellcheck disable=SC2086
    (cd "$tmp/arbre" && env "$@" sh scripts/windows.sh $option) </dev/null >"$tmp/sortie" 2>&1 || statut=$?
    if [ "$statut" -eq 0 ]; then
        echoue "$nom: windows.sh succeeded"
    fi
    dit_bien "$nom" "$attendu" "$tmp/sortie"
    restes=$(ls -d "$tmp"/arbre/build/windows/feu-*windows-x86_64.zip* "$tmp/arbre/build/windows/SHA256SUMS" 2>/dev/null || :)
    if [ -n "$restes" ]; then
        echoue "$nom: left: $restes"
    fi
    if [ -z "$deja" ] && [ -e "$allegro" ]; then
        echoue "$nom: an Allegro library was built"
    fi
    [ "$echecs" -ne "$avant" ] || echo "ok: $nom"
}

option=""

# The build alone, as the test tree's build runs it, before the set-up has
# fetched Allegro's source: a line that says how, and no apt.
mkdir "$tmp/sans-apt"
for outil in apt-get apt-cache sudo; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\nexit 1\n' "$outil" "$tmp/appels" >"$tmp/sans-apt/$outil"
done
chmod +x "$tmp/sans-apt"/*
copie
option=--construire
cas "the build alone, before the set-up" \
    "windows.sh: no Allegro source checked against its .dsc in build/windows: sh scripts/windows.sh --preparer fetches it" \
    PATH="$tmp/sans-apt:$PATH"
option=""
[ ! -e "$tmp/appels" ] || echoue "the build alone, before the set-up: it ran $(head -n 1 "$tmp/appels")"
# The windows preset configured by hand, before the set-up: it stops, and
# says how.
if (cd "$tmp/arbre" && cmake --preset windows) >"$tmp/sortie" 2>&1; then
    echoue "cmake --preset windows, before the set-up: it succeeded"
elif ! grep -q "sh scripts/windows.sh --preparer" "$tmp/sortie"; then
    echoue "cmake --preset windows, before the set-up: it did not say how to fetch the source:"
    cat "$tmp/sortie"
else
    echo "ok: cmake --preset windows, before the set-up"
fi

# apt-get as it is, but for source, which fails as it does without a deb-src
# entry.
mkdir "$tmp/faux"
cat >"$tmp/faux/apt-get" <<'FIN'
#!/bin/sh
if [ "$1" = source ]; then
    echo "E: Unable to find a source package for allegro4.4" >&2
    exit 100
fi
exec /usr/bin/apt-get "$@"
FIN
chmod +x "$tmp/faux/apt-get"

copie
cas "no source" \
    "windows.sh: getting Allegro's source (apt-get source allegro4.4) failed; see build/windows/journal/telechargement.log" \
    PATH="$tmp/faux:$PATH"
grep -q "Unable to find a source package" "$tmp/arbre/build/windows/journal/telechargement.log" || {
    echoue "no source: apt-get's words are not in the step's log"
}

# The source as Debian ships it, but one patch's context changed, as when
# Allegro's source moves on under it. The tarball and .dsc the set-up
# fetched for the tree are used: the build's own steps, not the set-up's.
avec_source() {
    copie
    cp "$racine"/build/windows/allegro4.4_*.orig.tar.* "$racine"/build/windows/allegro4.4_*.dsc \
        "$tmp/arbre/build/windows/" || echoue "no Allegro source in $racine/build/windows: sh scripts/windows.sh --preparer fetches it"
}
avec_source
sed -i 's/^    _exit_gfx_critical();$/    _exit_gfx_critical();  \/* moved on *\//' \
    "$tmp/arbre/windows/patches/02-sortie-fenetre.patch"
grep -q "moved on" "$tmp/arbre/windows/patches/02-sortie-fenetre.patch"
cas "a patch that no longer applies" \
    "windows: applying windows/patches/02-sortie-fenetre.patch to Allegro's source failed; see $tmp/arbre/build/windows/journal/patch-02-sortie-fenetre.log" \
    PATH="$PATH"

# Allegro built, then built again with nothing changed, then a patch
# edited: the windows preset's build, Allegro alone. The second build must
# apply no patch and build nothing of Allegro's; the third, from its
# source again, the edited patch applied.
journal=$tmp/arbre/build/windows/journal
# patches YES|NO WHY: whether the build applied every patch, and built
# Allegro, by their logs.
patches() {
    for p in "$tmp"/arbre/windows/patches/*.patch; do
        log=$journal/patch-$(basename "$p" .patch).log
        if [ "$1" = YES ] && ! grep -q "^patching file " "$log" 2>/dev/null; then
            echoue "$2: $(basename "$p") was not applied"
        elif [ "$1" = NO ] && [ -e "$log" ]; then
            echoue "$2: $(basename "$p") was applied again"
        fi
    done
    if [ "$1" = YES ] && [ ! -e "$journal/allegro.log" ]; then
        echoue "$2: Allegro was not built"
    elif [ "$1" = NO ] && [ -e "$journal/allegro.log" ]; then
        echoue "$2: Allegro was built again"
    fi
}
# allegro NAME: the preset's build of Allegro alone, in the copy.
allegro() {
    (cd "$tmp/arbre" && { [ -f build/windows/feu/CMakeCache.txt ] || cmake --preset windows; } &&
        cmake --build --preset windows --target allegro) </dev/null >"$tmp/sortie" 2>&1 || {
        echoue "$1: the build failed:"
        tail -n 20 "$tmp/sortie"
    }
}
avec_source
rm -f "$tmp/arbre/build/windows/feu-0.9-windows-x86_64.zip" "$tmp/arbre/build/windows/SHA256SUMS"
avant=$echecs
allegro "Allegro built"
patches YES "Allegro built"
[ -f "$tmp/arbre/build/windows/allegro/lib/liballeg.a" ] || echoue "Allegro built: no liballeg.a"
[ "$echecs" -ne "$avant" ] || echo "ok: Allegro built"
rm -rf "$journal"
avant=$echecs
allegro "nothing changed since"
patches NO "nothing changed since, Allegro is reused"
[ "$echecs" -ne "$avant" ] || echo "ok: nothing changed since, Allegro is reused"
rm -rf "$journal"
sed -i 's|^+   hr = IDirectInput_CreateDevice(key_dinput, &GUID_SysKeyboard, .*$|&  /* edited */|' \
    "$tmp/arbre/windows/patches/01-dinput-peripheriques.patch"
grep -q "edited" "$tmp/arbre/windows/patches/01-dinput-peripheriques.patch"
avant=$echecs
allegro "a patch edited since"
patches YES "a patch edited since, Allegro is built again"
[ "$echecs" -ne "$avant" ] || echo "ok: a patch edited since, Allegro is built again"

# Then the whole build in that copy, by the script, alone: no apt. Built
# again with nothing changed, it strips and zips nothing again. Then
# feu.exe linked anew, to the same bytes: stripped again and zipped again,
# the same bytes. Then a text of the zip edited: zipped again, not
# stripped.
rm -f "$tmp/appels"
construit() {
    (cd "$tmp/arbre" && PATH="$tmp/sans-apt:$PATH" sh scripts/windows.sh --construire) \
        </dev/null >"$tmp/sortie" 2>&1 || {
        echoue "$1: windows.sh failed: $(cat "$tmp/sortie")"
        return 1
    }
}
sortie=$tmp/arbre/build/windows
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$sortie/feu/CMakeCache.txt" 2>/dev/null || :)
produits="feu.exe feu.scr SHA256SUMS feu-$version-windows-x86_64.zip"
# plus_recent A B: A is there and was written after B.
plus_recent() {
    [ -n "$(find "$1" -prune -newer "$2" 2>/dev/null)" ]
}
# ecrits NAME FILES [SAME]: FILES, and none other of the build's, written
# since the last one, and those of SAME to the same bytes as before; every
# file of the tree is then made a minute older, still newer than the
# system's files the build reads (the compiler, the copyright files).
ecrits() {
    nom=$1 avant=$echecs
    for f in $produits; do
        case " $2 " in
        *" $f "*) plus_recent "$sortie/$f" "$tmp/repere" || echoue "$nom: $f not written again" ;;
        *) ! plus_recent "$sortie/$f" "$tmp/repere" || echoue "$nom: $f written again" ;;
        esac
        case " ${3:-} " in
        *" $f "*) cmp -s "$sortie/$f" "$tmp/avant-$f" || echoue "$nom: $f is not the same as before" ;;
        esac
        cp "$sortie/$f" "$tmp/avant-$f" 2>/dev/null || :
    done
    (cd "$sortie" && sha256sum --quiet -c SHA256SUMS) >/dev/null 2>&1 || echoue "$nom: SHA256SUMS does not hold"
    [ "$echecs" -ne "$avant" ] || echo "ok: $nom"
    find "$tmp/arbre" -exec touch -h -d "@$(($(date +%s) - 60))" {} +
    touch "$tmp/repere"
}
touch "$tmp/repere"
if construit "a first build"; then
    ecrits "a first build" "$produits"
    construit "a build with nothing changed" && ecrits "a build with nothing changed" ""
    touch "$sortie/feu/feu.exe"
    construit "feu.exe linked anew, the same" &&
        ecrits "feu.exe linked anew, the same" "feu.exe SHA256SUMS feu-$version-windows-x86_64.zip" "$produits"
    echo "edited" >>"$tmp/arbre/windows/LISEZMOI.txt"
    construit "a text edited" && ecrits "a text edited" "SHA256SUMS feu-$version-windows-x86_64.zip" "feu.exe feu.scr"
fi
[ ! -e "$tmp/appels" ] || echoue "the build alone: it ran $(head -n 1 "$tmp/appels")"

# The notices: each copyright file the zip quotes, in turn without the
# stanza quoted from it, in the copy built above; the zip's step alone runs
# again, for its script changed. An earlier zip is there each time, the
# last good build's.
# sans FILE FILES: the copy's zip step reads FILE from a copy of it whose
# FILES stanza is named otherwise.
sans() {
    faux=$tmp/copyright-sans
    awk -v ligne="Files: $2" '$0 == ligne { $0 = $0 "-absent" } 1' "$1" >"$faux"
    if cmp -s "$1" "$faux"; then
        echoue "$1 has no stanza 'Files: $2' to take away"
        return 1
    fi
    cp "$racine/scripts/etapes/zip.sh" "$tmp/arbre/scripts/etapes/zip.sh"
    sed -i "s|$1|$faux|" "$tmp/arbre/scripts/etapes/zip.sh"
    grep -q "$faux" "$tmp/arbre/scripts/etapes/zip.sh" || {
        echoue "scripts/etapes/zip.sh does not name $1"
        return 1
    }
}
if [ -z "$version" ]; then
    echoue "no Windows build in the copy to pack"
else
    option=--construire
    while read -r fichier motif; do
        [ -f "$sortie/feu-$version-windows-x86_64.zip" ] ||
            (cd "$tmp/arbre" && cp "$racine/scripts/etapes/zip.sh" scripts/etapes/ && sh scripts/windows.sh --construire) \
                </dev/null >/dev/null 2>&1 || echoue "$fichier: the good build before it failed"
        sans "$fichier" "$motif" || continue
        cas "$fichier without its $motif stanza" \
            "windows: packing $sortie/feu-$version-windows-x86_64.zip failed; see $journal/zip.log" \
            PATH="$PATH"
        grep -qxF "licence.sh: no stanza for $motif in $faux" "$journal/zip.log" ||
            echoue "$fichier without its $motif stanza: licence.sh's line is not in the step's log"
    done <<FIN
/usr/share/doc/liballegro4.4/copyright *
/usr/share/doc/mingw-w64-x86-64-dev/copyright *
/usr/share/doc/mingw-w64-x86-64-dev/copyright mingw-w64-crt/gdtoa/*
/usr/share/doc/mingw-w64-x86-64-dev/copyright mingw-w64-crt/gdtoa/qnan.c
FIN
fi

bilan
