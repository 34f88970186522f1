#!/bin/sh
# Makes docs/page.png again: the web page in headless Chromium after 175
# frames from a fixed seed, with Enter down in frames 150 and 151.
set -eu
cd "$(dirname "$0")/../.."
sh scripts/web.sh --build >/dev/null
mkdir -p build/capture-web
cp tests/web/package.json tests/web/package-lock.json build/capture-web/
(cd build/capture-web && npm ci --no-audit --no-fund >/dev/null)
FEU_WEB="$PWD/build/web" FEU_NODE_MODULES="$PWD/build/capture-web/node_modules" node --input-type=module -e '
import * as o from "./tests/web/outils.mjs";
const s = await o.serveur();
const b = await o.navigateur();
try {
    const p = await o.onglet(b);
    await p.setViewport({ width: 1000, height: 640 });
    await p.goto(`${s.url}?seed=1765000000&frames=175&enter=150-151&speed=2`);
    await o.jusqua(p, 175);
    await p.screenshot({ path: "docs/page.png" });
    if (p.erreurs.length)
        throw new Error(p.erreurs.join("\n"));
} finally {
    await b.close();
    await s.ferme();
}
'
echo "docs/page.png"
