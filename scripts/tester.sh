#!/bin/sh
# Builds and runs every test, through the presets of CMakePresets.json:
# building the test tree builds the demo, and from the same sources the web
# page and the demo for Windows; then unit tests headless, window tests in
# an Xvfb server of their own, the page in a headless browser, the Windows
# build under Wine, the soak test (which says how it goes as it runs); then
# the headless tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -eu
cd "$(dirname "$0")/.."
sh scripts/etapes/dependances.sh --tests
# What the build needs from apt and the network, fetched before it: the
# build itself reaches neither.
sh scripts/windows.sh --preparer
sh scripts/web.sh --preparer
sh scripts/arm64.sh --preparer

# Xvfb makes /tmp/.X11-unix when there is none: leave /tmp as it was found.
[ -d /tmp/.X11-unix ] && x11_la=1 || x11_la=0
fin() {
    [ "$x11_la" -eq 1 ] || rmdir /tmp/.X11-unix 2>/dev/null || :
}
trap fin EXIT
trap 'exit 1' INT TERM HUP

CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL
cmake --workflow --preset tests
cmake --workflow --preset sanitizers
