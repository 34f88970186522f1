#!/bin/sh
# The Windows zip, FOLDER/feu-VERSION-windows-x86_64.zip, and SHA256SUMS
# beside it: the stripped feu.exe and feu.scr in FOLDER, their licence, a
# text on running them and the notices of what they link in (Allegro
# ALLEGRO_VERSION into feu.exe), each from the copyright file of the
# package it comes from. tests/windows/zip.sh reads the two link maps and
# checks that each notice needed is there. A run that fails leaves no zip,
# not even an earlier one, to pass for this one.
#   sh scripts/etapes/zip.sh FOLDER VERSION ALLEGRO_VERSION
cd "$(dirname "$0")/../.."
. scripts/etapes/prologue.sh
dest=$1 version_feu=$2 version_allegro=$3
case $dest in /*) ;; *) dest=$PWD/$dest ;; esac
zip=$dest/feu-$version_feu-windows-x86_64.zip
sans_zip() {
    rm -f "$dest"/feu-*windows-x86_64.zip "$dest"/feu-*windows-x86_64.zip.partiel "$dest/SHA256SUMS" "$dest/SHA256SUMS.partiel"
}
sans_zip
a_la_fin '[ -f "$dest/SHA256SUMS" ] || sans_zip'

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
    titre "Allegro $version_allegro"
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
boite=$tmp/zip
quand=$(TZ=UTC0 x86_64-w64-mingw32-objdump -p "$dest/feu.exe" | sed -n 's/^Time\/Date[ \t]*//p')
temps=$(TZ=UTC0 date -d "$quand" +%s)
mkdir -p "$boite/feu"
cp "$dest/feu.exe" "$dest/feu.scr" "$boite/feu/"
cp LICENSE "$boite/feu/LICENSE.txt"
sed "s/@VERSION@/$version_feu/g" windows/LISEZMOI.txt >"$boite/feu/README.txt"
avis >"$boite/feu/NOTICES.txt"
chmod 644 "$boite"/feu/*.txt
chmod 755 "$boite/feu/feu.exe" "$boite/feu/feu.scr"
touch -d "@$temps" "$boite"/feu/*
# Text files with the line ends Notepad wants.
(cd "$boite" &&
    TZ=UTC0 zip -q -X -l "$zip.partiel" feu/LICENSE.txt feu/NOTICES.txt feu/README.txt &&
    TZ=UTC0 zip -q -X "$zip.partiel" feu/feu.exe feu/feu.scr)
unzip -tq "$zip.partiel"
(cd "$dest" && sha256sum "$(basename "$zip").partiel" feu.exe feu.scr | sed 's/\.partiel$//' >SHA256SUMS.partiel)
mv "$zip.partiel" "$zip"
mv "$dest/SHA256SUMS.partiel" "$dest/SHA256SUMS"
