// Lighthouse on the built page, with its desktop and mobile presets: the
// four categories' scores, the key metrics, and every audit that does not
// pass, so that what it still flags can be read and answered. It only
// prints: nothing here holds the page to a figure.
//
// A busy machine moves the performance figures from one run to the next, so
// each preset runs several times (FEU_PASSAGES, 3 by default): every run's
// scores are printed, then the median run (Lighthouse's own choice, by first
// paint and interactive time) in full, with how many of the runs flagged
// each audit.
//
// Usage: node bench/web/phare/phare.mjs [page folder]   (build/web by default)
// Environment: FEU_NODE_MODULES (where npm ci put bench/web/phare's
// lighthouse and puppeteer-core), FEU_CHROMIUM, and FEU_RAPPORTS, a folder
// where each preset's median run's full report is also written, as JSON
// and HTML.
//
// The page is served by the browser tests' own server (Node's http on a free
// port of 127.0.0.1): no port to agree on with anyone else on the machine,
// and the same answers the tests get. Like python's http.server, it neither
// compresses nor sets a cache lifetime, so Lighthouse's audits of those
// judge the server, not the page.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { navigateur, serveur } from '../../../tests/web/outils.mjs';
import { charge, processeur } from '../machine.mjs';
import { dossier_page } from './page.mjs';

const MODULES = process.env.FEU_NODE_MODULES;
const RAPPORTS = process.env.FEU_RAPPORTS;
const PASSAGES = Math.max(1, Number(process.env.FEU_PASSAGES || 3));

const CATEGORIES = ['performance', 'accessibility', 'best-practices', 'seo'];
const METRIQUES = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time',
    'cumulative-layout-shift', 'speed-index'];
// Lighthouse's own line between a passed audit and one it flags.
const REUSSI = 0.9;

// Lighthouse, its desktop preset and its choice of a median run, from
// where npm ci put them.
async function phare() {
    if (!MODULES || !fs.existsSync(path.join(MODULES, 'lighthouse')))
        throw new Error(`no lighthouse in ${MODULES}: run sh scripts/mesure_web.sh, which installs it`);
    const require = createRequire(path.join(MODULES, 'package.json'));
    const racine = path.dirname(require.resolve('lighthouse/package.json'));
    const module = async f => import(pathToFileURL(path.join(racine, f)));
    return {
        lighthouse: (await module('core/index.js')).default,
        presets: { desktop: (await module('core/config/desktop-config.js')).default, mobile: undefined },
        mediane: (await module('core/lib/median-run.js')).computeMedianRun,
    };
}

const score = s => (s === null || s === undefined ? '-' : String(Math.round(s * 100)));

function echoue(a) {
    return a.scoreDisplayMode === 'error' || (a.score !== null && a.score < REUSSI);
}

// Audits that do not pass in lhr, by category, each once, as Lighthouse's
// report shows them: a score under its line, or an audit that could not
// run; with how many of the runs flagged it.
function echecs(lhr, tous) {
    const combien = id => tous.filter(l => l.audits[id] && echoue(l.audits[id])).length;
    const vus = new Set();
    const lignes = [];
    const ids = [...Object.values(lhr.categories).flatMap(c => c.auditRefs.map(r => r.id)), ...Object.keys(lhr.audits)];
    for (const id of ids) {
        const a = lhr.audits[id];
        if (vus.has(id) || !a)
            continue;
        vus.add(id);
        if (!echoue(a))
            continue;
        const erreur = a.scoreDisplayMode === 'error';
        const ou = CATEGORIES.filter(c => lhr.categories[c]?.auditRefs.some(r => r.id === id));
        lignes.push(`  ${id} [${ou.join(', ') || 'no category'}]: ${a.title}; score ${erreur ? 'error' : a.score}` +
            (a.displayValue ? `; ${a.displayValue}` : '') + (erreur ? `; ${a.errorMessage}` : '') +
            `; flagged in ${combien(id)} of ${tous.length} runs`);
    }
    // Flagged in other runs but passed in this one.
    for (const l of tous)
        for (const [id, a] of Object.entries(l.audits))
            if (!vus.has(id) && echoue(a)) {
                vus.add(id);
                lignes.push(`  ${id}: ${a.title}; passed in the median run, flagged in ${combien(id)} of ${tous.length} runs` +
                    ` (e.g. score ${a.scoreDisplayMode === 'error' ? 'error' : a.score}${a.displayValue ? `; ${a.displayValue}` : ''})`);
            }
    return lignes;
}

function scores(lhr) {
    return CATEGORIES.map(c => `${c} ${score(lhr.categories[c]?.score)}`).join(', ');
}

// One Lighthouse run in a fresh browser, so that nothing is cached from
// another run.
async function passage(lighthouse, adresse, config) {
    const b = await navigateur();
    try {
        const version = await b.version();
        const r = await lighthouse(adresse, { logLevel: 'error', output: ['json', 'html'] }, config, await b.newPage());
        return { r, version, charge: charge() };
    } finally {
        await b.close();
    }
}

async function main() {
    const page = dossier_page(process.argv[2]);
    const { lighthouse, presets, mediane } = await phare();
    if (RAPPORTS)
        fs.mkdirSync(RAPPORTS, { recursive: true });
    const s = await serveur(page);
    try {
        for (const [nom, config] of Object.entries(presets)) {
            console.log(`\nLighthouse, ${nom} preset, ${page}, ${PASSAGES} runs, on ${processeur()}:`);
            const runs = [];
            for (let k = 0; k < PASSAGES; k++) {
                const p = await passage(lighthouse, s.url, config);
                runs.push(p);
                const l = p.r.lhr;
                console.log(`  run ${k + 1}: ${scores(l)}; TBT ${l.audits['total-blocking-time']?.displayValue}; ` +
                    `${p.charge} at its end`);
            }
            const lhr = mediane(runs.map(p => p.r.lhr));
            const m = runs.find(p => p.r.lhr === lhr) || runs[0];
            console.log(`The median run, run ${runs.indexOf(m) + 1}: Lighthouse ${lhr.lighthouseVersion}, ${m.version}, ${m.charge} at its end.`);
            if (lhr.runtimeError)
                console.log(`Runtime error: ${lhr.runtimeError.code}: ${lhr.runtimeError.message}`);
            for (const w of lhr.runWarnings)
                console.log(`Warning: ${w}`);
            console.log(`Scores: ${scores(lhr)}`);
            console.log('Metrics: ' + METRIQUES.map(id => `${lhr.audits[id]?.title} ${lhr.audits[id]?.displayValue ?? '-'}` +
                ` (score ${score(lhr.audits[id]?.score)})`).join(', '));
            const l = echecs(lhr, runs.map(p => p.r.lhr));
            console.log(l.length ? `Audits that do not pass (${l.length}):\n${l.join('\n')}` : 'Every audit passes.');
            if (RAPPORTS) {
                fs.writeFileSync(path.join(RAPPORTS, `lighthouse-${nom}.json`), m.r.report[0]);
                fs.writeFileSync(path.join(RAPPORTS, `lighthouse-${nom}.html`), m.r.report[1]);
            }
        }
    } finally {
        await s.ferme();
    }
    if (RAPPORTS)
        console.log(`\nThe median runs' full reports: ${RAPPORTS}/lighthouse-desktop.html and lighthouse-mobile.html (and .json).`);
}

main().catch(e => {
    console.error(e);
    process.exit(1);
});
