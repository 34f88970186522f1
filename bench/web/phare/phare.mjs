// Lighthouse on the built page, with its desktop and mobile presets: the
// four categories' scores, the key metrics, and every audit that does not
// pass, so that what it still flags can be read and answered. It only
// prints: nothing here holds the page to a figure.
//
// Usage: node bench/web/phare/phare.mjs [page folder]   (build/web by default)
// Environment: FEU_NODE_MODULES (where npm ci put bench/web/phare's
// lighthouse and puppeteer-core), FEU_CHROMIUM, and FEU_RAPPORTS, a folder
// where each run's full report is also written, as JSON and HTML.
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

const CATEGORIES = ['performance', 'accessibility', 'best-practices', 'seo'];
const METRIQUES = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time',
    'cumulative-layout-shift', 'speed-index'];
// Lighthouse's own line between a passed audit and one it flags.
const REUSSI = 0.9;

// Lighthouse and its desktop preset, from where npm ci put them.
async function phare() {
    if (!MODULES || !fs.existsSync(path.join(MODULES, 'lighthouse')))
        throw new Error(`no lighthouse in ${MODULES}: run sh scripts/mesure_web.sh, which installs it`);
    const require = createRequire(path.join(MODULES, 'package.json'));
    const racine = path.dirname(require.resolve('lighthouse/package.json'));
    const lighthouse = (await import(pathToFileURL(path.join(racine, 'core/index.js')))).default;
    const bureau = (await import(pathToFileURL(path.join(racine, 'core/config/desktop-config.js')))).default;
    return { lighthouse, presets: { desktop: bureau, mobile: undefined } };
}

const score = s => (s === null || s === undefined ? '-' : String(Math.round(s * 100)));

// Audits that do not pass, by category, each once, as Lighthouse's report
// shows them: a score under its line, or an audit that could not run.
function echecs(lhr) {
    const vus = new Set();
    const lignes = [];
    const ids = [...Object.values(lhr.categories).flatMap(c => c.auditRefs.map(r => r.id)), ...Object.keys(lhr.audits)];
    for (const id of ids) {
        const a = lhr.audits[id];
        if (vus.has(id) || !a)
            continue;
        vus.add(id);
        const erreur = a.scoreDisplayMode === 'error';
        if (!erreur && (a.score === null || a.score >= REUSSI))
            continue;
        const ou = CATEGORIES.filter(c => lhr.categories[c]?.auditRefs.some(r => r.id === id));
        lignes.push(`  ${id} [${ou.join(', ') || 'no category'}]: ${a.title}; score ${erreur ? 'error' : a.score}` +
            (a.displayValue ? `; ${a.displayValue}` : '') + (erreur ? `; ${a.errorMessage}` : ''));
    }
    return lignes;
}

async function main() {
    const page = dossier_page(process.argv[2]);
    const { lighthouse, presets } = await phare();
    if (RAPPORTS)
        fs.mkdirSync(RAPPORTS, { recursive: true });
    const s = await serveur(page);
    try {
        for (const [nom, config] of Object.entries(presets)) {
            // A fresh browser each, so that nothing is cached from the other.
            const b = await navigateur();
            let r, version;
            try {
                version = await b.version();
                const onglet = await b.newPage();
                r = await lighthouse(s.url, { logLevel: 'error', output: ['json', 'html'] }, config, onglet);
            } finally {
                await b.close();
            }
            const lhr = r.lhr;
            console.log(`\nLighthouse ${lhr.lighthouseVersion}, ${nom} preset, ${page}`);
            console.log(`On ${processeur()}; ${version}; ${charge()} at the end of the run.`);
            if (lhr.runtimeError)
                console.log(`Runtime error: ${lhr.runtimeError.code}: ${lhr.runtimeError.message}`);
            for (const w of lhr.runWarnings)
                console.log(`Warning: ${w}`);
            console.log('Scores: ' + CATEGORIES.map(c => `${c} ${score(lhr.categories[c]?.score)}`).join(', '));
            console.log('Metrics: ' + METRIQUES.map(m => `${lhr.audits[m]?.title} ${lhr.audits[m]?.displayValue ?? '-'}` +
                ` (score ${score(lhr.audits[m]?.score)})`).join(', '));
            const l = echecs(lhr);
            console.log(l.length ? `Audits that do not pass (${l.length}):\n${l.join('\n')}` : 'Every audit passes.');
            if (RAPPORTS) {
                fs.writeFileSync(path.join(RAPPORTS, `lighthouse-${nom}.json`), r.report[0]);
                fs.writeFileSync(path.join(RAPPORTS, `lighthouse-${nom}.html`), r.report[1]);
            }
        }
    } finally {
        await s.ferme();
    }
    if (RAPPORTS)
        console.log(`\nThe full reports: ${RAPPORTS}/lighthouse-desktop.html and lighthouse-mobile.html (and .json).`);
}

main().catch(e => {
    console.error(e);
    process.exit(1);
});
