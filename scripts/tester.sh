#!/bin/sh
# Builds the demo, the web page, the demo for Windows and every test, then
# runs them all: unit tests headless, window tests in an Xvfb server of
# their own, the page in a headless browser, the Windows build under Wine,
# the soak test (which says how it goes as it runs); then the headless
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu
cd "$(dirname "$0")/.."
sh scripts/etapes/dependances.sh --tests
# The web page, which the browser tests load, and the demo built for
# Windows, which the Wine tests run.
sh scripts/web.sh --build
sh scripts/windows.sh

# Xvfb makes /tmp/.X11-unix when there is none: leave /tmp as it was found.
[ -d /tmp/.X11-unix ] && x11_la=1 || x11_la=0
fin() {
    [ "$x11_la" -eq 1 ] || rmdir /tmp/.X11-unix 2>/dev/null || :
}
trap fin EXIT
trap 'exit 1' INT TERM HUP

cmake -S . -B build/tests -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFEU_TESTS=ON -DFEU_BENCH=ON -DFEU_TESTS_WINDOWS=ON
cmake --build build/tests -j"$(nproc)"
ctest --test-dir build/tests --output-on-failure -E '^endurance$'
ctest --test-dir build/tests --output-on-failure --verbose -R '^endurance$'

cmake -S . -B build/sanitizers -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFEU_TESTS=ON -DFEU_SANITIZE=ON
cmake --build build/sanitizers -j"$(nproc)"
ctest --test-dir build/sanitizers --output-on-failure
