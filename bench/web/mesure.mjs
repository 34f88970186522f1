// The fade and whole frames in Chromium, against the native fade on the
// same pages. The native figures come from bench_fondu (Google Benchmark);
// the browser's from the page's own module with bench_fondu's pages, timed
// with performance.now in a cross-origin isolated page, where its
// resolution is 5 microseconds (the black page's passes, the shortest, 20
// in a row). Prints tables ready for
// docs/performance.md.
//
// Environment: FEU_BANC (the benchmark's page and .wasm files),
// FEU_BENCH_FONDU (the native benchmark), FEU_NODE_MODULES (puppeteer-core),
// FEU_CHROMIUM. The server and the browser are the browser tests' own.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { navigateur, serveur } from '../../tests/web/outils.mjs';
import { charge, processeur } from './machine.mjs';

const BANC = process.env.FEU_BANC;
const NATIF = process.env.FEU_BENCH_FONDU;

const SCENES = ['black', 'random', 'sim60', 'sim300', 'sim1200', 'enter100'];
const PASSES = Number(process.env.FEU_PASSES || 301);

// bench_fondu's medians, in microseconds, by page and path.
function natif() {
    const dossier = fs.mkdtempSync(path.join(os.tmpdir(), 'feu-banc-'));
    const fichier = path.join(dossier, 'natif.json');
    execFileSync(NATIF, ['--benchmark_filter=^fade/[a-z0-9]+/(simple|portable)/', `--benchmark_out=${fichier}`,
        '--benchmark_out_format=json', `--benchmark_min_time=${process.env.FEU_MIN_TIME || '0.5'}`], { stdio: 'ignore' });
    const sortie = fs.readFileSync(fichier, 'utf8');
    fs.rmSync(dossier, { recursive: true, force: true });
    const m = {};
    for (const b of JSON.parse(sortie).benchmarks) {
        const [, page, chemin] = b.name.split('/');
        (m[page] ??= {})[chemin] = b.median_us;
    }
    return m;
}

// Runs in the page: each module's passes on each page, then whole frames.
async function dans_la_page(scenes, passes) {
    const mediane = t => t.slice().sort((a, b) => a - b)[t.length >> 1];
    const charge = async f => {
        const { instance } = await WebAssembly.instantiate(await (await fetch(f)).arrayBuffer(), {});
        instance.exports._initialize();
        instance.exports.feu_demarre(1);
        return instance.exports;
    };
    const modules = { simd128: await charge('banc_feu_simd128.wasm'), plain: await charge('banc_feu.wasm') };
    const r = { fade: {}, empreintes: {}, resolution: 0 };
    // The smallest step performance.now takes here, of 50.
    r.resolution = Infinity;
    for (let k = 0; k < 50; k++) {
        const a = performance.now();
        let b;
        do b = performance.now(); while (b === a);
        r.resolution = Math.min(r.resolution, (b - a) * 1000);
    }
    for (const [nom, e] of Object.entries(modules)) {
        // Warm: the browser first runs a module's functions from a quick
        // compile, and the optimized code only once they have run a while.
        e.banc_scene(3);
        for (let k = 0; k < 400; k++) {
            e.banc_restaure();
            e.banc_efface(k % 40 ? 1 : 0);
        }
        for (let n = 0; n < scenes.length; n++) {
            e.banc_scene(n);
            // One pass from the scene's page, restored untimed before each,
            // as bench_fondu does. A black page stays black: its passes,
            // shorter than a few of performance.now's steps, are timed 20
            // in a row.
            const lot = n === 0 ? 20 : 1;
            for (const chemin of [0, 1]) {
                const t = [];
                for (let k = 0; k < (chemin ? passes : 21); k++) {
                    e.banc_restaure();
                    const t0 = performance.now();
                    for (let l = 0; l < lot; l++)
                        e.banc_efface(chemin);
                    t.push((performance.now() - t0) / lot);
                }
                (r.fade[scenes[n]] ??= {})[`${nom}/${chemin ? 'portable' : 'simple'}`] = mediane(t) * 1000;
                (r.empreintes[scenes[n]] ??= new Set()).add(e.banc_empreinte());
            }
        }
    }
    for (const k in r.empreintes)
        r.empreintes[k] = r.empreintes[k].size;

    // One frame as the page draws it: the frame, the pixels, the canvas.
    const toile = document.createElement('canvas');
    toile.width = 800;
    toile.height = 600;
    document.body.append(toile);
    const ctx = toile.getContext('2d');
    r.image = {};
    for (const [nom, e] of Object.entries(modules)) {
        e.feu_demarre(20261215);
        const img = new ImageData(new Uint8ClampedArray(e.memory.buffer, e.feu_pixels(), 800 * 600 * 4), 800, 600);
        for (const [page, n] of [['random', 1], ['sim300', 3]]) {
            e.banc_scene(n);
            const t = [];
            for (let k = 0; k < passes; k++) {
                e.banc_restaure();
                const t0 = performance.now();
                e.feu_image(0);
                e.feu_pixels();
                ctx.putImageData(img, 0, 0);
                t.push(performance.now() - t0);
            }
            t.sort((x, y) => x - y);
            r.image[`${nom}/${page}`] = { mediane: t[t.length >> 1] * 1000, p90: t[Math.floor(t.length * 0.9)] * 1000 };
        }
    }
    return r;
}

async function main() {
    const n = natif();
    // Isolated, for performance.now's finer steps.
    const s = await serveur(BANC, { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' });
    const b = await navigateur();
    let r, version;
    try {
        version = await b.version();
        const p = await b.newPage();
        await p.goto(s.url);
        if (!await p.evaluate(() => crossOriginIsolated))
            throw new Error('the page is not cross-origin isolated: timings would be coarse');
        p.setDefaultTimeout(0);
        r = await p.evaluate(dans_la_page, SCENES, PASSES);
    } finally {
        await b.close();
        await s.ferme();
    }
    for (const [page, k] of Object.entries(r.empreintes))
        if (k !== 1)
            throw new Error(`${page}: the two modules' fades did not give the same page`);

    const f = x => x >= 100 ? x.toFixed(0) : x.toFixed(1);
    console.log(`\nOn ${processeur()}; ${version}; performance.now in steps of ${r.resolution.toFixed(1)} us; ${charge()}.`);
    console.log(`Fade, one pass, median in microseconds of ${PASSES} passes (the plain sweep: of 21; native: bench_fondu's median).\n`);
    console.log('| page | native portable | wasm SIMD128 portable | wasm / native | native plain sweep | wasm SIMD128 plain sweep | wasm without SIMD128: plain sweep | wavefront |');
    console.log('|---|---|---|---|---|---|---|---|');
    for (const page of SCENES) {
        const w = r.fade[page], m = n[page] || {};
        console.log(`| ${page} | ${f(m.portable)} | ${f(w['simd128/portable'])} | ${(w['simd128/portable'] / m.portable).toFixed(2)}x | ` +
            `${f(m.simple)} | ${f(w['simd128/simple'])} | ${f(w['plain/simple'])} | ${f(w['plain/portable'])} |`);
    }
    console.log('\nOne whole frame in the page (the frame, its pixels, the canvas), microseconds:\n');
    console.log('| module | page | median | 90th percentile |');
    console.log('|---|---|---|---|');
    for (const [k, v] of Object.entries(r.image)) {
        const [module, page] = k.split('/');
        console.log(`| ${module === 'simd128' ? 'SIMD128' : 'without SIMD128'} | ${page} | ${f(v.mediane)} | ${f(v.p90)} |`);
    }
}

main().catch(e => {
    console.error(e);
    process.exit(1);
});
