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
build/bench/bench/bench_film "$@"

. scripts/xvfb.sh
tmp=$(mktemp -d)
# Runs to its end whatever failed before it.
fin() {
    set +e
    xvfb_arrete
    rm -rf "$tmp"
}
trap fin EXIT
trap 'exit 1' INT TERM HUP
for profondeur in 24 8; do
    xvfb_demarre "$profondeur"
    build/bench/bench/bench_image "$@"
    xvfb_arrete
done
