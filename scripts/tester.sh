#!/bin/sh
# Builds the demo and every test, then runs them all: unit tests headless,
# window tests in an Xvfb server of their own; then the headless tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu
cd "$(dirname "$0")/.."
sh scripts/dependances.sh --tests
cmake -S . -B build/tests -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFEU_TESTS=ON -DFEU_BENCH=ON
cmake --build build/tests -j"$(nproc)"
ctest --test-dir build/tests --output-on-failure

cmake -S . -B build/sanitizers -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFEU_TESTS=ON -DFEU_SANITIZE=ON
cmake --build build/sanitizers -j"$(nproc)"
ctest --test-dir build/sanitizers --output-on-failure
