#!/bin/sh
# Frames per second of the Windows build under Wine, with each of Wine's
# Direct3D renderers, beside the Linux build on the same Xvfb. Release
# builds of both. Extra arguments go to the benchmark (for example
# --benchmark_repetitions=3).
set -eu
cd "$(dirname "$0")/.."
sh scripts/etapes/dependances.sh --tests
# Wine's Vulkan renderer needs a Vulkan driver: Mesa's, in software.
manquants=""
for p in libvulkan1 mesa-vulkan-drivers; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || manquants="$manquants $p"
done
if [ -n "$manquants" ]; then
    root=""
    [ "$(id -u)" -eq 0 ] || root="sudo"
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $root apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends $manquants
fi
sh scripts/windows.sh
cmake --preset bench-windows >/dev/null
cmake --build --preset bench-windows -j"$(nproc)" >/dev/null
build/bench-windows/bench/bench_windows "$@"
