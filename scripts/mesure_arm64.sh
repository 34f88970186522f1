#!/bin/sh
# The fade's benchmark built for 64-bit ARM (scripts/arm64.sh --programmes)
# and run under qemu-aarch64 on this machine: every path against the plain
# sweep on the same pages as bench_fondu here. Emulated, so the figures are
# relative only. Extra arguments go to the benchmark.
set -eu
cd "$(dirname "$0")/.."
sh scripts/arm64.sh --programmes
qemu-aarch64 -L build/arm64/sysroot build/arm64/feu/bench/bench_fondu "$@"
