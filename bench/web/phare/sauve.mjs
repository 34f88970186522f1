// Save's time in each engine: 10 s of fire at speed 1 (600 frames, the GIF
// feu-film --every 2 --fps 30 writes), from the click to the file handed
// over, by the page's clock; the first Save of a page, which loads the
// writer, then FEU_PASSAGES (3) more, whose median is given; and the
// engine's processor time for those, all its processes. The file is not
// downloaded: the page's link for it is not followed. It only prints.
//
// Usage: node bench/web/phare/sauve.mjs [page folder]   (build/web by default)
// Environment: FEU_PASSAGES, and moteurs.mjs's (FEU_MOTEURS among them).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { processeur } from '../machine.mjs';
import { mediane, principal, tableau, temps } from './moteurs.mjs';
import { dossier_page } from './page.mjs';

const PASSAGES = Math.max(1, Number(process.env.FEU_PASSAGES || 3));

// In the page: Save clicked, the ms until the file is handed over, and its
// size.
async function sauve() {
    HTMLAnchorElement.prototype.click = function () {};
    const cree = URL.createObjectURL;
    let taille = 0;
    URL.createObjectURL = b => {
        taille = b.size;
        return cree.call(URL, b);
    };
    const c = document.getElementById('commande');
    const t0 = performance.now();
    document.getElementById('sauve').click();
    await new Promise(r => {
        // Handed over, and the line saying so.
        const regarde = () => (taille === 0 || c.hidden ? setTimeout(regarde, 5) : r());
        regarde();
    });
    URL.createObjectURL = cree;
    return { ms: performance.now() - t0, taille, commande: c.value };
}

principal(async () => {
    const page = dossier_page(process.argv[2]);
    const wasm = fs.statSync(path.join(page, 'feu-gif.wasm')).size;
    console.log(`\nSave of 10 s of fire (600 frames at speed 1) from ${page}: the first Save, then the median of ` +
        `${PASSAGES}. The writer, feu-gif.wasm: ${wasm} bytes.`);
    console.log(`On ${processeur()}; ${os.release()}.`);
    await tableau(page, ['engine', 'first Save (loads the writer), s', 'next Saves, s (median)',
        'processor, s a Save', 'file, bytes'], async (m, url) => {
        await m.va(`${url}?seed=1765000000&frames=600`);
        await m.attend(() => document.documentElement.dataset.etat === 'fin');
        const premier = await m.evalue(sauve);
        const x = [];
        for (let k = 0; k < PASSAGES; k++) {
            const a = temps(m.racines);
            const r = await m.evalue(sauve);
            r.cpu = temps(m.racines).tout - a.tout;
            x.push(r);
        }
        console.log(`${m.nom}: ${premier.commande}`);
        return [`| ${m.nom} | ${(premier.ms / 1000).toFixed(2)} | ${(mediane(x.map(y => y.ms)) / 1000).toFixed(2)} | ` +
            `${(mediane(x.map(y => y.cpu)) / 1000).toFixed(2)} | ${premier.taille} |`];
    });
});
