// What drawing a changing 800 x 600 picture costs each engine, by the way
// it is put on screen (bench/web/toile: the page's CSS scaling, a canvas
// the size of its box drawn with drawImage, either with willReadFrequently,
// and a 16 x 16 canvas alone), at a few window sizes. For each: frames a
// second, the time in putImageData and drawImage by the page's clock, and
// the engine's processor time a frame, of it Mesa's llvmpipe (moteurs.mjs).
// FEU_PASSAGES passes (3) of FEU_SECONDES (3) for each; medians. It only
// prints: nothing here holds an engine to a figure.
//
// Usage: node bench/web/phare/toile.mjs
// Environment: FEU_TAILLES (window and box, as 1000x760:800x600,...),
// FEU_DESSINS (echelle,boite,point, each with +memoire or not), and
// moteurs.mjs's (FEU_MOTEURS among them).
import { fileURLToPath } from 'node:url';

import { processeur } from '../machine.mjs';
import { mediane, principal, tableau, temps } from './moteurs.mjs';

const SECONDES = Number(process.env.FEU_SECONDES || 3);
const PASSAGES = Math.max(1, Number(process.env.FEU_PASSAGES || 3));
// The fire's boxes in these windows, as the page's taille.js makes them.
const TAILLES = (process.env.FEU_TAILLES || '844x390:520x390,1000x760:800x600,1920x1160:1546x1159').split(',')
    .map(t => t.split(':').map(x => x.split('x').map(Number)));
const DESSINS = (process.env.FEU_DESSINS || 'echelle,echelle+memoire,boite,boite+memoire,point').split(',');

// In the page: over s seconds, frames, and ms in putImageData and drawImage.
async function mesure(s) {
    const a = { ...window.temps }, t0 = performance.now();
    await new Promise(r => setTimeout(r, s * 1000));
    const b = window.temps;
    return { images: b.images - a.images, ms: performance.now() - t0, put: b.put - a.put, draw: b.draw - a.draw };
}

async function passe(m, url, [l, h], [bl, bh], dessin) {
    const [d, memoire] = dessin.split('+');
    await m.taille(l, h);
    await m.va(`${url}?dessin=${d}&memoire=${memoire ? 1 : 0}&l=${bl}&h=${bh}`);
    await m.attend(() => Number(document.getElementById('feu').dataset.frame) >= 30);
    const a = temps(m.racines);
    const r = await m.evalue(mesure, SECONDES);
    const b = temps(m.racines);
    return {
        fps: r.images * 1000 / r.ms,
        put: r.put / r.images,
        draw: r.draw / r.images,
        cpu: (b.tout - a.tout) / r.images,
        llvmpipe: (b.llvmpipe - a.llvmpipe) / r.images,
    };
}

principal(async () => {
    console.log(`\nA changing 800 x 600 picture on a canvas, drawn in several ways; ${PASSAGES} passes of ` +
        `${SECONDES} s each; medians.\nOn ${processeur()}.`);
    await tableau(fileURLToPath(new URL('../toile', import.meta.url)), ['engine', 'window', 'canvas on screen', 'drawn',
        'frames a second', 'putImageData, ms a frame', 'drawImage, ms a frame', 'processor, ms a frame', 'of it, llvmpipe'],
    async (m, url) => {
        const mesures = new Map();
        for (let k = 0; k < PASSAGES; k++)
            for (const [fenetre, boite] of TAILLES)
                for (const dessin of DESSINS) {
                    const cle = `${fenetre.join(' x ')} | ${dessin === 'point' ? '16 x 16' : boite.join(' x ')} | ${dessin}`;
                    mesures.set(cle, [...(mesures.get(cle) || []), await passe(m, url, fenetre, boite, dessin)]);
                }
        return [...mesures].map(([cle, x]) => {
            const f = (c, n) => mediane(x.map(y => y[c])).toFixed(n);
            return `| ${m.nom} | ${cle} | ${f('fps', 1)} | ${f('put', 2)} | ${f('draw', 2)} | ` +
                `${f('cpu', 1)} | ${f('llvmpipe', 1)} |`;
        });
    });
});
