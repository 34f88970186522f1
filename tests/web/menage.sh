#!/bin/sh
# web/menage.cmake, the page build's cleanup, on folders of this test's own:
# given no PAGE, an empty, relative or missing one, or a folder that is not
# the page's, it stops with one reason and removes nothing; given the page's
# folder, it removes what the list does not name, and the worker. The
# page's build, configured into a folder that holds other things than a
# page, stops before it writes there.
#
# Every removal it asks for goes through a guard (garde.cmake below) that
# lets through only what lies inside $tmp/zone: were a refusal to fail,
# an empty PAGE would have it remove at the root of the machine, and the
# guard stops that before it happens, as this test's failure.
#   sh menage.sh CMAKE
. "$(dirname "$0")/../prologue.sh"
cmake=${1:-cmake}
"$cmake" --version >/dev/null 2>&1 || {
    echo "FAIL: no cmake at '$cmake' to run web/menage.cmake with"
    exit 1
}

zone=$tmp/zone
cat >"$tmp/garde.cmake" <<'FIN'
# Runs MENAGE with every file(REMOVE) and file(REMOVE_RECURSE) held to ZONE.
# Each argument is passed on as it came, an empty one included, so that
# file() does there what it would do; the outputs menage.cmake reads,
# GLOB's and STRINGS', go back to it.
function(file)
  math(EXPR fin "${ARGC} - 1")
  if(ARGV0 STREQUAL "REMOVE" OR ARGV0 STREQUAL "REMOVE_RECURSE")
    foreach(i RANGE 1 ${fin})
      cmake_path(ABSOLUTE_PATH ARGV${i} NORMALIZE OUTPUT_VARIABLE absolu)
      string(FIND "${absolu}" "${ZONE}/" debut)
      if(NOT debut EQUAL 0)
        message(FATAL_ERROR "garde: a removal of '${ARGV${i}}', outside ${ZONE}, stopped")
      endif()
    endforeach()
  endif()
  set(appel "_file(")
  foreach(i RANGE 0 ${fin})
    string(APPEND appel " [==[${ARGV${i}}]==]")
  endforeach()
  cmake_language(EVAL CODE "${appel})")
  if(ARGV0 STREQUAL "GLOB")
    set(${ARGV1} "${${ARGV1}}" PARENT_SCOPE)
  elseif(ARGV0 STREQUAL "STRINGS")
    set(${ARGV2} "${${ARGV2}}" PARENT_SCOPE)
  endif()
endfunction()
include("${MENAGE}")
FIN

# The page's folder as an earlier build left it: the list's files, the
# worker, and three things the list does not name. Beside it, a folder of
# someone's own, with none of the modules, and outside the zone a witness.
prepare() {
    rm -rf "$zone" "$tmp/hors"
    mkdir -p "$zone/page/vieux" "$zone/autre" "$tmp/hors"
    for f in feu.wasm feu-simd128.wasm index.html feu.js hors-ligne.js ancien.js .cache vieux/feu.js; do
        echo "$f" >"$zone/page/$f"
    done
    printf '%s\n' feu-simd128.wasm feu.js feu.wasm hors-ligne.js index.html >"$zone/site.txt"
    for f in index.html notes.txt feu.js; do
        echo "$f" >"$zone/autre/$f"
    done
    echo "the witness" >"$tmp/hors/temoin"
}

# Every file and folder of $tmp, with its bytes.
releve() {
    (cd "$tmp" && find . ! -name sortie ! -name "releve-*" -print | sort | while read -r f; do
        if [ -f "$f" ]; then echo "$f $(cksum <"$f")"; else echo "$f"; fi
    done)
}

# menage SCRIPT PAGE...: SCRIPT under the guard from the zone, with the
# PAGE arguments given (none, or -DPAGE=...); its status in $statut.
menage() {
    script=$1
    shift
    statut=0
    (cd "$zone" && "$cmake" -DZONE="$zone" -DMENAGE="$script" "$@" -DLISTE="$zone/site.txt" \
        -DTRAVAILLEUR=hors-ligne.js -P "$tmp/garde.cmake") >"$tmp/sortie" 2>&1 || statut=$?
}

# What it said, its lines joined: cmake wraps an error's text.
dit() {
    tr '\n' ' ' <"$tmp/sortie" | tr -s ' '
}

# The guard itself first: a removal outside the zone is stopped, and the
# witness stays.
prepare
cat >"$tmp/dehors.cmake" <<FIN
file(REMOVE_RECURSE "$tmp/hors/temoin")
FIN
menage "$tmp/dehors.cmake"
if [ "$statut" -eq 0 ] || [ ! -f "$tmp/hors/temoin" ] || ! dit | grep -qF "garde: a removal of '$tmp/hors/temoin'"; then
    echo "FAIL: the guard let a removal outside $zone through, or said nothing (status $statut):"
    cat "$tmp/sortie"
    echo "the cases below would not be safe: not run"
    exit 1
fi
echo "ok: the guard stops a removal outside the zone"

# Refusals: NAME|PAGE (- for none given)|the reason it must give.
while IFS='|' read -r nom page raison; do
    prepare
    releve >"$tmp/releve-avant"
    if [ "$page" = - ]; then
        menage "$racine/web/menage.cmake"
    else
        page=$(printf '%s' "$page" | sed "s|@ZONE@|$zone|g")
        menage "$racine/web/menage.cmake" -DPAGE="$page"
    fi
    attendu="menage.cmake: $(printf '%s' "$raison" | sed "s|@ZONE@|$zone|g"); nothing removed"
    avant=$echecs
    [ "$statut" -ne 0 ] || echoue "$nom: menage.cmake succeeded"
    dit | grep -qF "$attendu" || {
        echo "FAIL: $nom: it did not say '$attendu', but:"
        cat "$tmp/sortie"
        echecs=$((echecs + 1))
    }
    releve >"$tmp/releve-apres"
    cmp -s "$tmp/releve-avant" "$tmp/releve-apres" || {
        echo "FAIL: $nom: files changed:"
        diff "$tmp/releve-avant" "$tmp/releve-apres" || :
        echecs=$((echecs + 1))
    }
    [ "$echecs" -ne "$avant" ] || echo "ok: $nom"
done <<'FIN'
no PAGE given|-|PAGE is empty
an empty PAGE||PAGE is empty
a relative PAGE|page|PAGE 'page' is not an absolute path
a PAGE that does not exist|@ZONE@/absent|PAGE '@ZONE@/absent' is not a folder
a file for PAGE|@ZONE@/page/feu.js|PAGE '@ZONE@/page/feu.js' is not a folder
a folder that is not the page's|@ZONE@/autre|'@ZONE@/autre' is not the page's folder: it holds no feu-simd128.wasm
the page's parent|@ZONE@|'@ZONE@' is not the page's folder: it holds no feu-simd128.wasm
FIN

# The page's own folder: what the list does not name goes, and the worker
# with it; nothing else anywhere changes.
prepare
(cd "$tmp" && find ./zone/autre ./hors | sort) >"$tmp/releve-avant"
menage "$racine/web/menage.cmake" -DPAGE="$zone/page"
avant=$echecs
[ "$statut" -eq 0 ] || {
    echo "FAIL: the page's folder: menage.cmake failed (status $statut):"
    cat "$tmp/sortie"
    echecs=$((echecs + 1))
}
reste=$(cd "$zone/page" && find . | sort | tr '\n' ' ')
[ "$reste" = ". ./feu-simd128.wasm ./feu.js ./feu.wasm ./index.html " ] ||
    echoue "the page's folder: left '$reste'"
(cd "$tmp" && find ./zone/autre ./hors | sort) >"$tmp/releve-apres"
cmp -s "$tmp/releve-avant" "$tmp/releve-apres" || echoue "the page's folder: files outside it changed"
dit | grep -qF "removed from $zone/page: .cache, ancien.js, vieux" || {
    echo "FAIL: the page's folder: it did not name what it removed:"
    cat "$tmp/sortie"
    echecs=$((echecs + 1))
}
[ "$echecs" -ne "$avant" ] || echo "ok: the page's folder"

# The page's build itself, configured with a folder of someone's own for
# the page: it stops before it writes or removes a thing there.
outils=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
prepare
if [ ! -f "$outils" ]; then
    echoue "no emscripten ($outils) to configure the page's build with: install emscripten"
else
    releve >"$tmp/releve-avant"
    statut=0
    "$cmake" -S "$racine" -B "$tmp/construction" --toolchain "$outils" -DFEU_WEB_SORTIE="$zone/autre" \
        >"$tmp/sortie" 2>&1 || statut=$?
    rm -rf "$tmp/construction"
    releve >"$tmp/releve-apres"
    avant=$echecs
    [ "$statut" -ne 0 ] || echoue "the page's build, into a folder of someone's own: configured"
    dit | grep -qF "FEU_WEB_SORTIE '$zone/autre' holds files but no page" || {
        echo "FAIL: the page's build, into a folder of someone's own: it said:"
        cat "$tmp/sortie"
        echecs=$((echecs + 1))
    }
    cmp -s "$tmp/releve-avant" "$tmp/releve-apres" || echoue "the page's build, into a folder of someone's own: files changed"
    [ "$echecs" -ne "$avant" ] || echo "ok: the page's build, into a folder of someone's own"
fi

bilan
