#!/bin/sh
# Builds the web page into build/web/ with Debian's emscripten and serves it
# on this machine only, at the address it prints; --build only builds;
# --preparer only sets up what the build needs from apt and the network:
# the packages, and giflib's source for Save's writer (scripts/etapes/giflib.sh),
# which the build itself never fetches.
# Usage: sh scripts/web.sh [--build | --preparer | PORT]   (the port is 8000 by default)
set -eu
cd "$(dirname "$0")/.."
sh scripts/etapes/dependances.sh --web
sh scripts/etapes/giflib.sh
[ "${1:-}" = "--preparer" ] && exit 0
cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)"
[ "${1:-}" = "--build" ] && exit 0

port=${1:-8000}
echo "The fire: http://127.0.0.1:$port/   (Ctrl-C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory build/web "$port"
