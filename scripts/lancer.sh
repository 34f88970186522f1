#!/bin/sh
# Builds the demo and runs it on the current X display.
set -eu
cd "$(dirname "$0")/.."
sh scripts/dependances.sh
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=Release -DFEU_TESTS=OFF
cmake --build build/demo -j"$(nproc)"
exec build/demo/feu
