#!/bin/sh
# The zip scripts/windows.sh made, unpacked as a user would: the program,
# the very feu.exe beside it, without its symbol table (0.9 MB, not 1.5),
# and the two texts as they are in the tree but with the line ends old
# Notepad needs, CR LF, or it shows each on one line. Run against the real
# build: sh tests/windows/zip.sh [BUILD_FOLDER, default build/windows].
set -eu
racine=$(cd "$(dirname "$0")/../.." && pwd)
windows=${1:-$racine/build/windows}
zip=$windows/feu-windows-x86_64.zip
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 1' INT TERM HUP
echecs=0

echoue() {
    echo "FAIL: $1"
    echecs=$((echecs + 1))
}

for f in "$zip" "$windows/feu.exe"; do
    [ -f "$f" ] || {
        echo "FAIL: no $f: sh scripts/windows.sh makes it"
        exit 1
    }
done
unzip -q "$zip" -d "$tmp/zip" || {
    echo "FAIL: unzip cannot unpack $zip"
    exit 1
}

noms=$(cd "$tmp/zip" && find . | sort | tr '\n' ' ')
[ "$noms" = ". ./feu ./feu/LICENSE.txt ./feu/README.txt ./feu/feu.exe " ] ||
    echoue "the zip holds: $noms"

exe=$tmp/zip/feu/feu.exe
if [ -f "$exe" ]; then
    cmp -s "$exe" "$windows/feu.exe" ||
        echoue "its feu.exe, $(wc -c <"$exe") bytes, is not $windows/feu.exe, $(wc -c <"$windows/feu.exe") bytes"
    x86_64-w64-mingw32-nm "$exe" 2>&1 | grep -q ': no symbols$' ||
        echoue "its feu.exe has a symbol table"
fi

# texte NAME SOURCE: feu/NAME is SOURCE with CR LF line ends.
texte() {
    if grep -q "$(printf '\r')" "$racine/$2"; then
        echoue "$2 has CRs of its own: the check below would not hold it to CR LF"
        return
    fi
    sed 's/$/\r/' "$racine/$2" >"$tmp/attendu"
    if [ ! -f "$tmp/zip/feu/$1" ]; then
        echoue "no feu/$1"
    elif ! cmp -s "$tmp/zip/feu/$1" "$tmp/attendu"; then
        echoue "feu/$1 is not $2 with CR LF line ends; it starts:"
        head -c 80 "$tmp/zip/feu/$1" | od -c | head -n 4
    fi
}
texte README.txt windows/LISEZMOI.txt
texte LICENSE.txt LICENSE

[ "$echecs" -eq 0 ] && echo "ok: $zip"
[ "$echecs" -eq 0 ]
