// Frames per second that the page draws in each engine: Debian's chromium
// and Firefox ESR through puppeteer-core (Firefox over WebDriver BiDi), both
// headless as the tests run them, and WebKitGTK's MiniBrowser through
// WebKitWebDriver, in a window on the X server of DISPLAY. Each window size
// is measured in turn, FEU_PASSAGES times (3 by default), and the table
// gives the medians:
//   - frames a second: the canvas's data-frame over FEU_SECONDES (5) of the
//     page's own clock, at the default address (one frame per refresh),
//     past its first 60 frames;
//   - refreshes a second: requestAnimationFrame callbacks over the same
//     span on a page that has stopped (frames=1), which asks for nothing
//     to be drawn: what the engine gives when nothing changes;
//   - the page's putImageData, in ms a frame by its clock;
//   - processor time a frame: all the engine's processes (and, for WebKit,
//     the X server of FEU_XVFB, which shows its windows) over the running
//     span, divided by the frames; unlike the rate, it hardly moves when
//     the shared machine is busy. Of it, the threads of Mesa's llvmpipe,
//     OpenGL drawn by the processor.
// It only prints: nothing here holds the page to a figure.
//
// Usage: node bench/web/phare/cadence.mjs [page folder]   (build/web by default)
// Environment: FEU_TAILLES (window sizes, as 844x390,1000x760,...),
// FEU_SECONDES, FEU_PASSAGES, and moteurs.mjs's (FEU_MOTEURS among them).
import os from 'node:os';

import { processeur } from '../machine.mjs';
import { mediane, principal, tableau, temps } from './moteurs.mjs';
import { dossier_page } from './page.mjs';

const SECONDES = Number(process.env.FEU_SECONDES || 5);
const PASSAGES = Math.max(1, Number(process.env.FEU_PASSAGES || 3));
// A phone on its side, the tests' window (the fire at 800 x 600), a laptop's
// and a desktop's.
const TAILLES = (process.env.FEU_TAILLES || '844x390,1000x760,1066x799,1920x1160').split(',')
    .map(t => t.split('x').map(Number));

// In the page. The frames drawn over s seconds of its clock, and the time
// spent in putImageData meanwhile: the page calls it through the
// prototype, which is timed for the span.
async function cadence(s) {
    const t = document.getElementById('feu');
    const proto = CanvasRenderingContext2D.prototype;
    const put = proto.putImageData;
    let dans = 0;
    proto.putImageData = function (...a) {
        const d = performance.now();
        put.apply(this, a);
        dans += performance.now() - d;
    };
    const f0 = Number(t.dataset.frame), t0 = performance.now();
    await new Promise(r => setTimeout(r, s * 1000));
    const r = { images: Number(t.dataset.frame) - f0, ms: performance.now() - t0, put: dans };
    proto.putImageData = put;
    return r;
}

// In the page. The refreshes over s seconds.
async function rafraichis(s) {
    let n = 0;
    const t0 = performance.now();
    let t1 = t0;
    await new Promise(r => {
        const tour = () => {
            n++;
            t1 = performance.now();
            if (t1 - t0 < s * 1000)
                requestAnimationFrame(tour);
            else
                r();
        };
        requestAnimationFrame(tour);
    });
    return { images: n - 1, ms: t1 - t0 };
}

// In the page. Its window and the fire's box, in CSS pixels, and its state.
function etat() {
    const r = document.getElementById('feu').getBoundingClientRect();
    return { fenetre: [innerWidth, innerHeight], feu: [Math.round(r.width), Math.round(r.height)],
        frame: Number(document.getElementById('feu').dataset.frame), etat: document.documentElement.dataset.etat,
        ratio: devicePixelRatio };
}

// One pass at one size: the running page, then the stopped one.
async function passe(m, url, l, h) {
    await m.taille(l, h);
    await m.va(url);
    await m.attend(() => Number(document.getElementById('feu').dataset.frame) >= 60);
    const a = temps(m.racines);
    const c = await m.evalue(cadence, SECONDES);
    const b = temps(m.racines);
    const e = await m.evalue(etat);
    if (e.fenetre[0] !== l || e.fenetre[1] !== h)
        throw new Error(`${m.nom}: the window is ${e.fenetre.join(' x ')} inside, not ${l} x ${h}`);
    await m.va(`${url}?frames=1`);
    await m.attend(() => document.documentElement.dataset.etat === 'fin');
    const r = await m.evalue(rafraichis, SECONDES);
    return {
        feu: e.feu.join(' x '),
        ratio: e.ratio,
        fps: c.images * 1000 / c.ms,
        refresh: r.images * 1000 / r.ms,
        put: c.put / c.images,
        cpu: (b.tout - a.tout) / c.images,
        llvmpipe: (b.llvmpipe - a.llvmpipe) / c.images,
    };
}

principal(async () => {
    const page = dossier_page(process.argv[2]);
    console.log(`\nFrames per second drawn by ${page}, default address (one frame per refresh), ` +
        `${PASSAGES} passes of ${SECONDES} s at each window size; medians.`);
    console.log(`On ${processeur()}; ${os.release()}.`);
    await tableau(page, ['engine', 'window', 'fire', 'frames a second (lowest to highest)', 'refreshes a second, stopped',
        'putImageData, ms a frame', 'processor, ms a frame', 'of it, llvmpipe'], async (m, url) => {
        const mesures = TAILLES.map(() => []);
        // Every size once before any twice, so that a busy spell spreads
        // over them.
        for (let k = 0; k < PASSAGES; k++)
            for (const [i, [l, h]] of TAILLES.entries())
                mesures[i].push(await passe(m, url, l, h));
        return TAILLES.map(([l, h], i) => {
            const x = mesures[i];
            const f = cle => mediane(x.map(y => y[cle]));
            const etendue = x.map(y => y.fps).sort((a, b) => a - b);
            return `| ${m.nom} | ${l} x ${h} | ${x[0].feu}${x[0].ratio !== 1 ? ` (ratio ${x[0].ratio})` : ''} | ` +
                `${f('fps').toFixed(1)} (${etendue[0].toFixed(1)} to ${etendue[etendue.length - 1].toFixed(1)}) | ` +
                `${f('refresh').toFixed(1)} | ${f('put').toFixed(2)} | ${f('cpu').toFixed(1)} | ${f('llvmpipe').toFixed(1)} |`;
        });
    });
});
