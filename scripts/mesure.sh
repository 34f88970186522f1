#!/bin/sh
# Measures the fade and whole frames: the fade and the particles headless,
# then frames in the real window under Xvfb, on a 24-bit and an 8-bit screen.
# Extra arguments go to every benchmark (for example --benchmark_min_time=2).
set -eu
cd "$(dirname "$0")/.."
sh scripts/dependances.sh --tests
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DFEU_TESTS=OFF -DFEU_BENCH=ON >/dev/null
cmake --build build/bench -j"$(nproc)" >/dev/null

build/bench/bench/bench_fondu "$@"

tmp=$(mktemp -d)
xvfb=""
fin() {
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; fi
    rm -rf "$tmp"
}
trap fin EXIT
for profondeur in 24 8; do
    rm -f "$tmp/affichage"
    Xvfb -displayfd 3 -screen 0 "800x600x$profondeur" -nolisten tcp 3>"$tmp/affichage" 2>/dev/null &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$tmp/affichage" ] && break; sleep 0.1; done
    DISPLAY=":$(cat "$tmp/affichage")" build/bench/bench/bench_image "$@"
    kill "$xvfb" && wait "$xvfb" 2>/dev/null || true
    xvfb=""
done
