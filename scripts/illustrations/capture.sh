#!/bin/sh
# Takes the README's picture: the real demo window under Xvfb, stopped at a
# chosen frame of a pinned seed so that the picture can be made again.
# Usage: scripts/illustrations/capture.sh [frame] [out.png]
set -eu
cd "$(dirname "$0")/../.."
. scripts/etapes/prologue.sh
image="${1:-90}"
sortie="${2:-docs/capture.png}"

sh scripts/etapes/dependances.sh --tests
command -v import >/dev/null || {
    root=""; [ "$(id -u)" -eq 0 ] || root="sudo"
    $root apt-get update && DEBIAN_FRONTEND=noninteractive $root apt-get install -y --no-install-recommends imagemagick
}
cmake --preset tests >/dev/null
cmake --build --preset tests -j"$(nproc)" --target feu cale >/dev/null

. scripts/etapes/xvfb.sh
demo=""
# The demo is stopped inside a frame on purpose: no point asking politely.
demo_arrete() {
    if [ -n "$demo" ]; then kill -9 "$demo" 2>/dev/null; wait "$demo" 2>/dev/null; fi
    demo=""
}
a_la_fin xvfb_arrete
a_la_fin demo_arrete
xvfb_demarre 24

FEU_CALE_TEMPS=1765000000 FEU_CALE_FIGE="$image" FEU_CALE_JOURNAL="$tmp/journal" \
    LD_PRELOAD="$PWD/build/tests/tests/libcale.so" build/tests/feu >/dev/null 2>&1 &
demo=$!
for _ in $(seq 100); do grep -q fige "$tmp/journal" 2>/dev/null && break; sleep 0.1; done
sleep 0.5
mkdir -p "$(dirname "$sortie")"
import -window root "$sortie"
echo "$sortie: frame $image"
