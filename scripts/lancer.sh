#!/bin/sh
# Builds the demo and runs it on the current X display.
set -eu
cd "$(dirname "$0")/.."

# Before installing or building anything: without a display the demo can only
# print its one-line message.
if [ -z "${DISPLAY:-}" ]; then
    echo "scripts/lancer.sh: no X display (DISPLAY is not set)." >&2
    echo "Run it from a terminal inside a desktop session, or over 'ssh -X'." >&2
    echo "Without a display, 'sh scripts/tester.sh' still builds and tests everything under Xvfb." >&2
    exit 1
fi

sh scripts/etapes/dependances.sh
cmake --preset demo
cmake --build --preset demo -j"$(nproc)"
exec build/demo/feu
