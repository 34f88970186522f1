#!/bin/sh
# scripts/windows.sh run twice, on two copies of the tree in two folders,
# apart in time, the second with another umask and time zone: feu.exe, feu.scr, the
# zip and SHA256SUMS must come out the same to the byte. Each is built from
# nothing, Allegro included, from the source the set-up fetched for the
# tree, copied into each.
# sh tests/windows/reproductible.sh [BUILD_FOLDER, default build/windows]
. "$(dirname "$0")/../prologue.sh"
windows=${1:-$racine/build/windows}

ls "$windows"/allegro4.4_*.dsc "$windows"/allegro4.4_*.orig.tar.* >/dev/null 2>&1 || {
    echo "FAIL: no Allegro source in $windows: sh scripts/windows.sh --preparer fetches it"
    exit 1
}

# construit FOLDER [ENV...]: a copy of the tree, without git or the build
# folders, in FOLDER, and windows.sh run there with ENV.
construit() {
    dossier=$1
    shift
    mkdir -p "$dossier/build/windows"
    tar -C "$racine" --exclude=./.git --exclude='./build*' --exclude='./obj-*' -cf - . | tar -C "$dossier" -xf -
    cp "$windows"/allegro4.4_*.dsc "$windows"/allegro4.4_*.orig.tar.* "$dossier/build/windows/"
    (cd "$dossier" && env "$@" sh scripts/windows.sh --construire) >"$dossier.log" 2>&1 || {
        echo "FAIL: windows.sh failed in $dossier:"
        cat "$dossier.log"
        # The step's own log, which the line above names.
        journal=$(sed -n 's/.*; see \([^ ]*\/journal\/[^ ]*\.log\)$/\1/p' "$dossier.log" | tail -n 1)
        case $journal in "" | /*) ;; *) journal=$dossier/$journal ;; esac
        [ -z "$journal" ] || tail -n 30 "$journal"
        exit 1
    }
}
construit "$tmp/un" PATH="$PATH"
# Two seconds at least, the step of a zip's times.
sleep 2
(umask 077 && construit "$tmp/deux/plus/loin" TZ=America/Los_Angeles)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$tmp/un/build/windows/feu/CMakeCache.txt")
for f in feu.exe feu.scr SHA256SUMS "feu-$version-windows-x86_64.zip"; do
    [ -f "$tmp/un/build/windows/$f" ] || {
        echo "FAIL: the first build has no $f"
        exit 1
    }
    a=$tmp/un/build/windows/$f b=$tmp/deux/plus/loin/build/windows/$f
    if [ ! -f "$b" ]; then
        echoue "the second build has no $f"
    elif ! cmp "$a" "$b"; then
        echoue "$f differs between the two builds"
        case $f in
        *.zip) zipinfo -T "$a" && zipinfo -T "$b" ;;
        esac
    else
        echo "ok: $f, the same"
    fi
done
bilan
