// The built page the measures are taken on: the folder given, else
// FEU_WEB, else build/web; refused, saying how to build it, if it is not
// there.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export function dossier_page(donne) {
    const racine = fileURLToPath(new URL('../../..', import.meta.url));
    const d = path.resolve(donne || process.env.FEU_WEB || path.join(racine, 'build/web'));
    const manque = ['index.html', 'feu.js'].filter(f => !fs.existsSync(path.join(d, f)));
    if (manque.length)
        throw new Error(`${d} has no ${manque.join(' nor ')}: build the page with sh scripts/web.sh --build`);
    return d;
}
