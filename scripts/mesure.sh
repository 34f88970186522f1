#!/bin/sh
# Measures the fade and whole frames: the fade and the particles headless,
# the same fade and whole frames of the web page in Chromium, then frames in
# the real window under Xvfb, on a 24-bit and an 8-bit screen.
# Extra arguments go to every benchmark (for example --benchmark_min_time=2).
set -eu
cd "$(dirname "$0")/.."
. scripts/etapes/prologue.sh
sh scripts/etapes/dependances.sh --tests
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$(nproc)" >/dev/null

build/bench/bench/bench_fondu "$@"
build/bench/bench/bench_film "$@"

# The browser's side: the page's module with the benchmark's exports, and
# puppeteer-core as the browser tests pin it. The page's build needs
# giflib's source for Save's writer.
sh scripts/web.sh --preparer >/dev/null
cmake --preset web-bench >/dev/null
cmake --build --preset web-bench -j"$(nproc)" >/dev/null
mkdir -p build/banc-web
cp tests/web/package.json tests/web/package-lock.json build/banc-web/
(cd build/banc-web && npm ci --no-audit --no-fund >/dev/null)
FEU_BANC="$PWD/build/emscripten-bench/banc" FEU_BENCH_FONDU="$PWD/build/bench/bench/bench_fondu" \
    FEU_NODE_MODULES="$PWD/build/banc-web/node_modules" node bench/web/mesure.mjs

. scripts/etapes/xvfb.sh
a_la_fin xvfb_arrete
for profondeur in 24 8; do
    xvfb_demarre "$profondeur"
    build/bench/bench/bench_image "$@"
    xvfb_arrete
done
