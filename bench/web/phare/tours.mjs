// The page's main thread per display refresh, at the default address (one
// frame per refresh): the page left to run, a performance trace taken, and
// the main thread's top-level tasks summed and divided among the refreshes.
// Then the refreshes that still run in a hidden tab and after Escape: none
// should. It only prints: nothing here holds the page to a figure.
//
// Usage: node bench/web/phare/tours.mjs [page folder]   (build/web by default)
// Environment: FEU_NODE_MODULES (puppeteer-core), FEU_CHROMIUM,
// FEU_SECONDES, how long each trace runs (10 by default; the hidden tab's
// and Escape's, half of it), and FEU_RAPPORTS, a folder where the running
// page's trace is also written, for Chromium's performance panel.
import fs from 'node:fs';
import path from 'node:path';

import { images, jusqua, navigateur, onglet, serveur } from '../../../tests/web/outils.mjs';
import { charge, processeur } from '../machine.mjs';
import { dossier_page } from './page.mjs';

const SECONDES = Number(process.env.FEU_SECONDES || 10);
const RAPPORTS = process.env.FEU_RAPPORTS;

// The timeline's events, and the scheduler's around every task, whatever
// name this version of Chromium gives them.
const CATEGORIES = ['-*', 'devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel'];
const TACHES = new Set(['RunTask', 'ThreadControllerImpl::RunTask', 'ThreadControllerImpl::DoWork',
    'TaskQueueManager::ProcessTaskFromWorkQueue']);

const attendre = ms => new Promise(r => setTimeout(r, ms));

// The page's renderer main thread in a trace: the process the browser names
// for the page's frame, and its thread called CrRendererMain.
function fil(evenements, adresse) {
    let pid = null;
    for (const e of evenements)
        if (e.name === 'TracingStartedInBrowser')
            for (const f of e.args?.data?.frames || [])
                if (f.url?.startsWith(adresse) && !f.parent)
                    pid = f.processId;
    if (pid === null)
        throw new Error('the trace does not name the page\'s process');
    const t = evenements.find(e => e.ph === 'M' && e.name === 'thread_name' && e.pid === pid &&
        e.args?.name === 'CrRendererMain');
    if (!t)
        throw new Error(`the trace has no main thread for process ${pid}`);
    return { pid, tid: t.tid };
}

// A mark in the trace, on the page's main thread, with the frames drawn so
// far: the trace's ends are set by two of them, so that the frames and the
// tasks are counted over the same span.
function marque(p, nom) {
    return p.evaluate(n => {
        console.timeStamp(n);
        return Number(document.getElementById('feu').dataset.frame);
    }, nom);
}

// Traces the page for ms milliseconds; gives its main thread's top-level
// tasks (start, length and processor time, in microseconds) and the starts
// of its requestAnimationFrame callbacks, with the frames the canvas counted.
async function trace(p, adresse, ms, fichier) {
    await p.tracing.start({ categories: CATEGORIES });
    const avant = await marque(p, 'feu-debut');
    await attendre(ms);
    const apres = await marque(p, 'feu-fin');
    const brut = Buffer.from(await p.tracing.stop());
    if (RAPPORTS && fichier) {
        fs.mkdirSync(RAPPORTS, { recursive: true });
        fs.writeFileSync(path.join(RAPPORTS, fichier), brut);
    }
    const { traceEvents } = JSON.parse(brut.toString('utf8'));
    const { pid, tid } = fil(traceEvents, adresse);
    const a_moi = traceEvents.filter(e => e.pid === pid && e.tid === tid);
    const borne = nom => {
        const m = a_moi.find(e => e.name === 'TimeStamp' && e.args?.data?.message === nom);
        if (!m)
            throw new Error(`the trace lacks its mark ${nom}`);
        return m.ts;
    };
    const [de, a] = [borne('feu-debut'), borne('feu-fin')];
    const miens = a_moi.filter(e => e.ph === 'X' && typeof e.dur === 'number' && e.ts > de && e.ts < a);
    // A task inside another (the scheduler's and the timeline's events for
    // the same task) counts once, as the outer.
    const taches = [];
    let fin = -Infinity;
    for (const e of miens.filter(e => TACHES.has(e.name)).sort((x, y) => x.ts - y.ts)) {
        if (e.ts >= fin) {
            taches.push({ ts: e.ts, dur: e.dur, tdur: e.tdur ?? NaN });
            fin = e.ts + e.dur;
        }
    }
    const rafs = miens.filter(e => e.name === 'FireAnimationFrame').map(e => ({ ts: e.ts, dur: e.dur, tdur: e.tdur ?? NaN }))
        .sort((x, y) => x.ts - y.ts);
    return { taches, rafs, frames: apres - avant, duree: (a - de) / 1000 };
}

// Busy time per refresh, by the clock (dur) or in processor time (tdur):
// from the start of the task that ran one requestAnimationFrame callback to
// the next one's, every task that starts in between counts for that
// refresh. The mean is the whole span's time over the frames drawn.
function par_tour(t, cle) {
    const debuts = t.rafs.map(({ ts }) => {
        const d = t.taches.findLast(k => k.ts <= ts);
        return d ? d.ts : ts;
    });
    const tours = [];
    for (let i = 0; i + 1 < debuts.length; i++)
        tours.push(t.taches.filter(k => k.ts >= debuts[i] && k.ts < debuts[i + 1]).reduce((s, k) => s + k[cle], 0) / 1000);
    tours.sort((x, y) => x - y);
    const total = t.taches.reduce((s, k) => s + k[cle], 0) / 1000;
    const rappels = t.rafs.reduce((s, k) => s + k[cle], 0) / 1000;
    return {
        total,
        moyenne: total / t.frames,
        rappels: rappels / t.rafs.length,
        mediane: tours[tours.length >> 1] ?? NaN,
        p90: tours[Math.floor(tours.length * 0.9)] ?? NaN,
        max: tours[tours.length - 1] ?? NaN,
    };
}

const ms = x => x.toFixed(2);

// A trace where no refresh should run, in two lines.
function au_repos(quand, t) {
    console.log(`\n${quand}, ${(t.duree / 1000).toFixed(1)} s traced; ${charge()}:`);
    console.log(`  ${t.frames} refreshes (frames drawn), ${t.rafs.length} requestAnimationFrame callbacks; ` +
        `main thread busy ${ms(par_tour(t, 'dur').total)} ms by the clock, ${ms(par_tour(t, 'tdur').total)} ms of processor time, ` +
        `in ${t.taches.length} top-level task(s)`);
}

async function main() {
    const page = dossier_page(process.argv[2]);
    const s = await serveur(page);
    const b = await navigateur();
    try {
        const version = await b.version();
        const p = await onglet(b);
        await p.goto(s.url);
        // Past the module's load and its first, unoptimized frames.
        await jusqua(p, 60);
        console.log(`\nThe page's main thread per display refresh, ${page}, default address (one frame per refresh).`);
        console.log(`On ${processeur()}; ${version}.`);

        const r = await trace(p, s.url, SECONDES * 1000, 'trace-marche.json');
        console.log(`\nRunning, ${(r.duree / 1000).toFixed(1)} s traced; ${charge()}:`);
        console.log(`  ${r.frames} refreshes (frames drawn), ${r.rafs.length} requestAnimationFrame callbacks, ` +
            `${(r.frames * 1000 / r.duree).toFixed(1)} a second`);
        console.log(`  ${r.taches.length} top-level tasks on the main thread. Its busy time, in ms:\n`);
        console.log('  | main thread | in all | a refresh, mean | a refresh, median | 90th percentile | longest | ' +
            'the page\'s requestAnimationFrame callback, mean |');
        console.log('  |---|---|---|---|---|---|---|');
        for (const [cle, quoi] of [['dur', 'by the clock'], ['tdur', 'processor time']]) {
            const f = par_tour(r, cle);
            console.log(`  | ${quoi} | ${f.total.toFixed(0)} | ${ms(f.moyenne)} | ${ms(f.mediane)} | ${ms(f.p90)} | ` +
                `${ms(f.max)} | ${ms(f.rappels)} |`);
        }

        // Hidden behind another tab.
        const autre = await b.newPage();
        await autre.bringToFront();
        await p.waitForFunction(() => document.visibilityState === 'hidden', { timeout: 5000 })
            .catch(() => { throw new Error('the tab did not become hidden behind another one'); });
        au_repos('Hidden behind another tab', await trace(p, s.url, SECONDES * 500));
        await p.bringToFront();
        await p.waitForFunction(() => document.visibilityState === 'visible', { timeout: 5000 });
        await autre.close();

        // Stopped by Escape: the last frame is drawn, then nothing.
        await jusqua(p, await images(p) + 11, 30000);
        await p.keyboard.press('Escape');
        // Stopped when the count holds still for half a second; if it
        // never does, the trace shows how much still runs.
        let tient = false;
        for (let k = await images(p), t = Date.now(); !tient && Date.now() - t < 10000; ) {
            await attendre(500);
            const m = await images(p);
            tient = m === k;
            k = m;
        }
        if (!tient)
            console.log('\nThe frames were still being drawn 10 s after Escape.');
        au_repos('After Escape', await trace(p, s.url, SECONDES * 500));
        if (p.erreurs.length)
            console.log(`\nThe page reported:\n  ${p.erreurs.join('\n  ')}`);
    } finally {
        await b.close();
        await s.ferme();
    }
}

main().catch(e => {
    console.error(e);
    process.exit(1);
});
