#!/bin/sh
# Measures the web page in Debian's chromium: the main thread's time per
# display refresh (and none while hidden or after Escape); then the frames
# per second in Chromium, Firefox ESR and WebKitGTK at four window sizes,
# WebKit's in a window on a private Xvfb; Save's time in the three engines
# (10 s of fire); then Lighthouse with its desktop
# and mobile presets. Prints figures; holds the page to none. The full
# reports and the trace go to build/phare/rapports.
# Usage: sh scripts/mesure_web.sh [page folder]
#   With no folder, builds the page (scripts/web.sh --build) and measures
#   build/web; a folder given is measured as it is.
set -eu
cd "$(dirname "$0")/.."
. scripts/etapes/prologue.sh
sh scripts/etapes/dependances.sh --tests
if [ $# -eq 0 ]; then
    sh scripts/web.sh --build >/dev/null
    page="$PWD/build/web"
else
    page=$(cd "$1" && pwd)
fi

# Lighthouse, puppeteer-core and selenium-webdriver, as bench/web/phare
# pins them.
mkdir -p build/phare
cp bench/web/phare/package.json bench/web/phare/package-lock.json build/phare/
(cd build/phare && npm ci --no-audit --no-fund >/dev/null)
FEU_NODE_MODULES="$PWD/build/phare/node_modules"
FEU_RAPPORTS="$PWD/build/phare/rapports"
export FEU_NODE_MODULES FEU_RAPPORTS

echo "Before the refreshes: $(uptime)"
node bench/web/phare/tours.mjs "$page"
echo
echo "Before the frames per second: $(uptime)"
. scripts/etapes/xvfb.sh
a_la_fin xvfb_arrete
# Room for the largest window and MiniBrowser's bar above it.
xvfb_demarre 24 2000x1300
FEU_XVFB=$xvfb node bench/web/phare/cadence.mjs "$page"
echo
echo "Before Save: $(uptime)"
FEU_XVFB=$xvfb node bench/web/phare/sauve.mjs "$page"
xvfb_arrete
echo
echo "Before Lighthouse: $(uptime)"
node bench/web/phare/phare.mjs "$page"
