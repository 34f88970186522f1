#!/bin/sh
# Builds the web page into build/web/ with Debian's emscripten and serves it
# on this machine only, at the address it prints; --build only builds.
# Usage: sh scripts/web.sh [--build | PORT]   (the port is 8000 by default)
set -eu
cd "$(dirname "$0")/.."
sh scripts/etapes/dependances.sh --web
# emscripten's tools run on node and need acorn, which Debian keeps where
# Debian's node looks; another node must be told.
NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
export NODE_PATH
emcmake cmake -S . -B build/emscripten -DCMAKE_BUILD_TYPE=Release -DFEU_WEB_SORTIE="$PWD/build/web" >/dev/null
cmake --build build/emscripten -j"$(nproc)"
[ "${1:-}" = "--build" ] && exit 0

port=${1:-8000}
echo "The fire: http://127.0.0.1:$port/   (Ctrl-C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory build/web "$port"
