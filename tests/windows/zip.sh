#!/bin/sh
# The zip scripts/windows.sh made, unpacked as a user would: named with
# CMake's project version; the programs, the very feu.exe and feu.scr beside
# it, without their symbol tables (0.9 MB, not 1.5); the texts as they are in the tree, the
# version filled in, but with the line ends old Notepad needs, CR LF, or it
# shows each on one line; the notices of every library the link map says
# went into feu.exe or feu.scr, and no Allegro in feu.scr; one time for every file, feu.exe's own, and fixed
# modes; SHA256SUMS beside it, right. Run against the real build:
# sh tests/windows/zip.sh [BUILD_FOLDER, default build/windows].
. "$(dirname "$0")/../prologue.sh"
windows=${1:-$racine/build/windows}
# The version the Windows build's CMake recorded: project(VERSION).
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$windows/feu/CMakeCache.txt" 2>/dev/null || :)
zip=$windows/feu-$version-windows-x86_64.zip
cartes="$windows/feu/feu.map $windows/feu/feu.scr.map"

[ -n "$version" ] || {
    echo "FAIL: no CMAKE_PROJECT_VERSION in $windows/feu/CMakeCache.txt: sh scripts/windows.sh makes it"
    exit 1
}
for f in "$zip" "$windows/feu.exe" "$windows/feu.scr" $cartes "$windows/SHA256SUMS"; do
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
[ "$noms" = ". ./feu ./feu/LICENSE.txt ./feu/NOTICES.txt ./feu/README.txt ./feu/feu.exe ./feu/feu.scr " ] ||
    echoue "the zip holds: $noms"

exe=$tmp/zip/feu/feu.exe
for p in feu.exe feu.scr; do
    f=$tmp/zip/feu/$p
    [ -f "$f" ] || continue
    cmp -s "$f" "$windows/$p" ||
        echoue "its $p, $(wc -c <"$f") bytes, is not $windows/$p, $(wc -c <"$windows/$p") bytes"
    x86_64-w64-mingw32-nm "$f" 2>&1 | grep -q ': no symbols$' ||
        echoue "its $p has a symbol table"
done

# texte NAME SOURCE: feu/NAME is SOURCE, its @VERSION@ the version, with
# CR LF line ends.
texte() {
    if grep -q "$(printf '\r')" "$racine/$2"; then
        echoue "$2 has CRs of its own: the check below would not hold it to CR LF"
        return
    fi
    sed "s/@VERSION@/$version/g; s/\$/\r/" "$racine/$2" >"$tmp/attendu"
    if [ ! -f "$tmp/zip/feu/$1" ]; then
        echoue "no feu/$1"
    elif ! cmp -s "$tmp/zip/feu/$1" "$tmp/attendu"; then
        echoue "feu/$1 is not $2 with CR LF line ends; it starts:"
        head -c 80 "$tmp/zip/feu/$1" | od -c | head -n 4
    fi
}
grep -q "@VERSION@" "$racine/windows/LISEZMOI.txt" ||
    echoue "windows/LISEZMOI.txt has no @VERSION@ for the version"
texte README.txt windows/LISEZMOI.txt
texte LICENSE.txt LICENSE

# The notices. Which are needed follows from the link maps: each archive
# member and object that went into feu.exe or feu.scr, and whose it is. One
# this test has no rule for fails it, until its notice is added to the zip
# and here.
mingw=/usr/share/doc/mingw-w64-x86-64-dev/copyright
gcc=/usr/share/doc/gcc-mingw-w64-x86-64-win32/copyright
gdtoa='arithchk|dmisc|dtoa|g__fmt|g_dfmt|g_ffmt|g_xfmt|gdtoa|gethex|gmisc|hd_init|hexnan|misc|smisc|strtodg|strtof|strtopx|sum|ulp|mingw_pformat'
# requis MAP: what the program of that link map needs a notice for.
requis() {
    {
        sed -n '/^Archive member included/,/^Discarded input sections/p' "$1" | grep -o '^[^ (]*\.a([^)]*)' || :
        sed -n 's/^LOAD \(.*\.o\)$/\1/p' "$1"
    } | sort -u >"$tmp/lie"
    [ -s "$tmp/lie" ] || echoue "no archive member or object in $1"
    while read -r f; do
        case $f in
        CMakeFiles/feu.dir/* | CMakeFiles/feu-scr.dir/* | libfeu_*.a\(*) ;;
        */allegro/lib/liballeg.a\(*) echo allegro ;;
        */x86_64-w64-mingw32/lib/libwinpthread*) echo winpthreads ;;
        */x86_64-w64-mingw32/lib/libmingwex.a\(*-qnan.o\) | */x86_64-w64-mingw32/lib/libmingwex.a\(*-strtodnrp.o\))
            echo gdtoa-gay ;;
        */x86_64-w64-mingw32/lib/libmingwex.a\(*)
            echo "$f" | grep -Eq -- "-($gdtoa)\\.o\\)\$" && echo gdtoa
            echo mingw-w64 ;;
        */x86_64-w64-mingw32/lib/*) echo mingw-w64 ;;
        /usr/lib/gcc/x86_64-w64-mingw32/*) echo gcc ;;
        *) echo "inconnu $f" ;;
        esac
    done <"$tmp/lie" | sort -u
}
requis "$windows/feu/feu.map" >"$tmp/requis-exe"
requis "$windows/feu/feu.scr.map" >"$tmp/requis-scr"
sort -u "$tmp/requis-exe" "$tmp/requis-scr" >"$tmp/requis"
tr -d '\r' <"$tmp/zip/feu/NOTICES.txt" 2>/dev/null | tr '\n' '\a' >"$tmp/avis" || :
grep -c "$(printf '\r')\$" "$tmp/zip/feu/NOTICES.txt" 2>/dev/null | grep -qx "$(wc -l <"$tmp/zip/feu/NOTICES.txt" 2>/dev/null)" ||
    echoue "feu/NOTICES.txt's lines do not all end in CR LF"
# avis WHAT COPYRIGHT FILES: the notice of that stanza, word for word.
avis() {
    bloc=$(sh "$racine/scripts/etapes/licence.sh" "$2" "$3" | tr '\n' '\a') || {
        echoue "no notice for $1 in $2"
        return
    }
    case $(cat "$tmp/avis") in
    *"$bloc"*) ;;
    *) echoue "feu.exe or feu.scr links in $1, whose notice (the $3 stanza of $2) is not in feu/NOTICES.txt" ;;
    esac
}
while read -r quoi reste; do
    case $quoi in
    allegro) avis Allegro /usr/share/doc/liballegro4.4/copyright '*' ;;
    mingw-w64) avis "the mingw-w64 runtime" "$mingw" '*' ;;
    gdtoa) avis "gdtoa (Lucent)" "$mingw" 'mingw-w64-crt/gdtoa/*' ;;
    gdtoa-gay) avis "gdtoa (David M. Gay)" "$mingw" 'mingw-w64-crt/gdtoa/qnan.c' ;;
    winpthreads) avis winpthreads "$mingw" 'mingw-w64-libraries/winpthreads/*' ;;
    gcc)
        exception=$(sed -n '/^GCC RUNTIME LIBRARY EXCEPTION$/,/^Version/s/^Version \([0-9.]*\),.*/\1/p' "$gcc")
        tr '\a' ' ' <"$tmp/avis" | grep -q "libgcc, libstdc++ .*GCC Runtime Library Exception, version $exception," ||
            echoue "feu.exe links in GCC's runtime, but feu/NOTICES.txt has no line on its exception ($exception)"
        ;;
    inconnu) echoue "feu.exe or feu.scr links in $reste: which notice does it need?" ;;
    esac
done <"$tmp/requis"
for quoi in allegro mingw-w64 gcc; do
    grep -qx "$quoi" "$tmp/requis-exe" ||
        echoue "feu.exe's link map names nothing of $quoi: is it $windows/feu/feu.map as ld writes it?"
done
for quoi in mingw-w64 gcc; do
    grep -qx "$quoi" "$tmp/requis-scr" ||
        echoue "feu.scr's link map names nothing of $quoi: is it $windows/feu/feu.scr.map as ld writes it?"
done
# The screensaver draws with GDI alone.
! grep -qx allegro "$tmp/requis-scr" || echoue "feu.scr links in Allegro"

# One time, feu.exe's (SOURCE_DATE_EPOCH's) to the two seconds a zip keeps,
# and fixed modes.
if [ -f "$exe" ]; then
    quand=$(TZ=UTC0 x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^Time\/Date[ \t]*//p')
    secondes=$(TZ=UTC0 date -d "$quand" +%s)
    zipinfo -T "$zip" 'feu/*' | while read -r mode _ _ _ _ _ heure nom; do
        t=$(TZ=UTC0 date -d "$(echo "$heure" | sed 's/^\(....\)\(..\)\(..\)\.\(..\)\(..\)\(..\)$/\1-\2-\3 \4:\5:\6/')" +%s)
        [ $((t - secondes)) -ge -2 ] && [ $((t - secondes)) -le 2 ] ||
            echo "$nom's time in the zip, $heure, is not feu.exe's, $quand UTC"
        case $nom in
        *.exe | *.scr) [ "$mode" = "-rwxr-xr-x" ] || echo "$nom's mode in the zip is $mode" ;;
        *) [ "$mode" = "-rw-r--r--" ] || echo "$nom's mode in the zip is $mode" ;;
        esac
    done >"$tmp/temps"
    while read -r ligne; do echoue "$ligne"; done <"$tmp/temps"
fi

# SHA256SUMS: the zip, feu.exe and feu.scr, by name, as sha256sum -c reads them.
noms=$(sed 's/^[0-9a-f]\{64\}  //' "$windows/SHA256SUMS" | sort | tr '\n' ' ')
[ "$noms" = "$(basename "$zip") feu.exe feu.scr " ] || echoue "SHA256SUMS names: $noms"
(cd "$windows" && sha256sum --quiet -c SHA256SUMS) >"$tmp/sommes" 2>&1 ||
    echoue "SHA256SUMS does not hold: $(cat "$tmp/sommes")"

bilan
echo "ok: $zip"
