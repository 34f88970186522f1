// What the browser tests share: the built page served on 127.0.0.1, the
// engine of FEU_MOTEUR started with a profile of its own, the canvas read
// back, and the native run it is held to. The engines: Debian's chromium and
// firefox-esr, headless, driven by puppeteer-core; WebKitGTK, through its
// WebDriver (webdriver.mjs), on the X display it is given.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { after, afterEach, before } from 'node:test';

const WEB = process.env.FEU_WEB;                // the built page
const ATTENDU = process.env.FEU_ATTENDU;        // the native run, as RGB
const MODULES = process.env.FEU_NODE_MODULES;   // where npm ci put puppeteer-core

// The engine the tests drive, and for each, the program it needs and the
// Debian package that has it.
export const MOTEUR = process.env.FEU_MOTEUR || 'chromium';
const MOTEURS = {
    chromium: { programme: process.env.FEU_CHROMIUM || '/usr/bin/chromium', paquet: 'chromium' },
    firefox: { programme: process.env.FEU_FIREFOX || '/usr/bin/firefox-esr', paquet: 'firefox-esr' },
    webkit: { programme: process.env.FEU_WEBKIT || '/usr/bin/WebKitWebDriver', paquet: 'webkit2gtk-driver' },
};

// How much longer the waits for frames may take: WebKitGTK draws in software
// under Xvfb, and a large window takes it many times longer.
export const LENTEUR = MOTEUR === 'webkit' ? 4 : 1;

// Anything missing fails the test, saying what to do.
export function verifie() {
    const manque = [];
    if (!WEB || !ATTENDU || !MODULES)
        manque.push('run through ctest, which sets FEU_WEB, FEU_ATTENDU and FEU_NODE_MODULES');
    for (const f of ['index.html', 'feu.js', 'feu.wasm', 'feu-simd128.wasm'])
        if (WEB && !fs.existsSync(path.join(WEB, f)))
            manque.push(`${path.join(WEB, f)} is missing: build the page with sh scripts/web.sh --build (it needs Debian's emscripten)`);
    const e = MOTEURS[MOTEUR];
    if (!e)
        manque.push(`FEU_MOTEUR is '${MOTEUR}': the engines are ${Object.keys(MOTEURS).join(', ')}`);
    else if (!fs.existsSync(e.programme))
        manque.push(`no ${MOTEUR} at ${e.programme}: install Debian's ${e.paquet} (sh scripts/etapes/dependances.sh --tests)`);
    if (MOTEUR === 'webkit' && !process.env.DISPLAY)
        manque.push('WebKitGTK needs an X display: run through ctest, whose webkit tests start an Xvfb of their own');
    for (const paquet of ['puppeteer-core', 'axe-core', 'selenium-webdriver'])
        if (MODULES && !fs.existsSync(path.join(MODULES, paquet)))
            manque.push(`no ${paquet} in ${MODULES}: the web_npm test runs npm ci there`);
    if (manque.length)
        throw new Error(manque.join('\n'));
}

const TYPES = { '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.png': 'image/png', '.webmanifest': 'application/manifest+json', '.ico': 'image/x-icon' };

// A static server of the page on a free port of 127.0.0.1. It also counts
// what was asked of it, so that a test can tell that no module was loaded;
// and, request by request, the headers it came with (requetes). Nothing it
// sends is kept in the browser's HTTP cache: what a page gets without
// asking it, a service worker gave. Cut off (coupe), it answers nothing: the
// connection is dropped, as with no network.
// For WebKitGTK, whose driver cannot run a script before the page's, every
// HTML file gets one first, served at pilote.AVANT and not counted: the
// scripts the page about to load asked for, and its error recorder, which
// the server tells of the statuses of 400 and over (webdriver.mjs).
export async function serveur(dossier = WEB, entetes = {}) {
    const pilote = MOTEUR === 'webkit' ? await import('./webdriver.mjs') : null;
    const requetes = [];
    let r = null;
    const s = http.createServer((req, res) => {
        const chemin = decodeURIComponent(new URL(req.url, 'http://x').pathname);
        if (pilote && chemin === pilote.AVANT) {
            res.writeHead(200, { 'Content-Type': 'text/javascript', 'Cache-Control': 'no-store' });
            res.end(pilote.prelude());
            return;
        }
        requetes.push({ chemin, entetes: req.headers });
        if (r.coupe) {
            req.socket.destroy();
            return;
        }
        const fichier = path.join(dossier, chemin.endsWith('/') ? chemin + 'index.html' : chemin);
        if (!fichier.startsWith(dossier) || !fs.existsSync(fichier) || !fs.statSync(fichier).isFile()) {
            pilote?.faute(`status 404: ${req.url}`);
            res.writeHead(404);
            res.end();
            return;
        }
        res.writeHead(200, {
            'Content-Type': TYPES[path.extname(fichier)] || 'application/octet-stream', 'Cache-Control': 'no-store', ...entetes,
        });
        if (pilote && fichier.endsWith('.html')) {
            const html = fs.readFileSync(fichier, 'utf8');
            const i = html.includes('<script') ? html.indexOf('<script') : html.indexOf('</head>');
            res.end(`${html.slice(0, i)}<script src="${pilote.AVANT}"></script>${html.slice(i)}`);
            return;
        }
        fs.createReadStream(fichier).pipe(res);
    });
    await new Promise(r => s.listen(0, '127.0.0.1', r));
    r = {
        url: `http://127.0.0.1:${s.address().port}/`,
        // The paths alone.
        get demandes() {
            return requetes.map(r => r.chemin);
        },
        requetes,
        coupe: false,
        ferme: () => {
            pilote?.serveurs.delete(r);
            return new Promise(r => s.close(r));
        },
    };
    pilote?.serveurs.add(r);
    return r;
}

// A test file's set: its page server (m.s) and browser (m.b), started
// before its tests and ended after them; m.tactile(), a browser whose
// pointer is a finger, started when first asked for (Chromium's pages take
// a finger by setViewport: there it is m.b); m.ratio(r), one whose pixel
// ratio is r (WebKitGTK's, by GTK's scale; the others' pages take it by
// setViewport). options: its browser's, as navigateur takes them.
export function plateau(options = {}) {
    const m = {};
    let tactile = null;
    const ratios = new Map();
    m.tactile = () => {
        tactile ??= MOTEUR === 'chromium' ? Promise.resolve(m.b) : navigateur({ ...options, tactile: true });
        return tactile;
    };
    m.ratio = r => {
        if (MOTEUR !== 'webkit' || r === 1)
            return Promise.resolve(m.b);
        if (!ratios.has(r))
            ratios.set(r, navigateur({ ...options, ratio: r }));
        return ratios.get(r);
    };
    before(async () => {
        verifie();
        m.s = await serveur();
        m.b = await navigateur(options);
    });
    // The pages a failed test left open: WebKitGTK would draw their fire on
    // beside the next tests'.
    afterEach(async () => {
        for (const p of onglets)
            if (!p.isClosed())
                await p.close().catch(() => {});
        onglets.clear();
    });
    after(async () => {
        for (const a of [tactile, ...ratios.values()]) {
            const t = await a?.catch(() => null);
            if (t && t !== m.b)
                await t.close();
        }
        await m.b?.close();
        await m.s?.ferme();
    });
    return m;
}

// A case the engine's driver cannot express, by engine: for this engine, if
// listed, the test says why in its output and is marked skipped, and the
// caller returns. docs/tests.md lists these cases.
//   if (o.inexprimable(t, { webkit: 'its WebDriver has no touch' })) return;
export function inexprimable(t, raisons) {
    const r = raisons[MOTEUR];
    if (!r)
        return false;
    t.diagnostic(`not run in ${MOTEUR}, which cannot express it: ${r}`);
    t.skip(`not expressible in ${MOTEUR}: ${r}`);
    return true;
}

// An engine by name (chromium, firefox or webkit; FEU_MOTEUR's by default),
// with no network of its own and a fresh profile in a folder that goes with
// it, as puppeteer's Browser: the tests and the benchmarks start every
// engine here. Options, each where a page's own setting cannot say it in
// every engine:
//   simd: false       it cannot compile WebAssembly's 128-bit vectors
//   mouvement: false  its visitor asks for less motion
//   tactile: true     its pointer is a finger: coarse, and no hover
//   telechargements: FOLDER
//                     its downloads go there, asking nothing (Chromium,
//                     Firefox; WebKitGTK's driver cannot say it)
//   plus: [...]       more switches for the browser's program
export async function navigateur(options = {}) {
    const o = { moteur: MOTEUR, simd: true, mouvement: true, tactile: false, plus: [], ...options };
    const e = MOTEURS[o.moteur];
    if (!e)
        throw new Error(`no engine '${o.moteur}': the engines are ${Object.keys(MOTEURS).join(', ')}`);
    if (!fs.existsSync(e.programme))
        throw new Error(`no ${o.moteur} at ${e.programme}: install Debian's ${e.paquet} (sh scripts/etapes/dependances.sh --tests)`);
    if (!MODULES)
        throw new Error('FEU_NODE_MODULES: where npm ci put puppeteer-core and selenium-webdriver');
    if (o.moteur === 'webkit') {
        let pilote;
        try {
            pilote = await import('./webdriver.mjs');
        } catch (x) {
            throw new Error(`no driver for WebKitGTK: tests/web/webdriver.mjs (${x.message})`);
        }
        return pilote.navigateur({ ...o, programme: e.programme, modules: MODULES });
    }
    const require = createRequire(path.join(MODULES, 'package.json'));
    const puppeteer = require('puppeteer-core');
    const profil = fs.mkdtempSync(path.join(os.tmpdir(), `feu-${o.moteur}-`));
    const commun = { headless: true, userDataDir: profil, defaultViewport: { width: 1000, height: 760 } };
    let b;
    if (o.moteur === 'firefox') {
        // SpiderMonkey has no setting that takes the vectors away.
        if (!o.simd)
            throw new Error('Firefox cannot be started without 128-bit vectors');
        // The pointer's kinds: 1 coarse, 2 fine, 4 hover. The clipboard
        // read back without the menu Firefox shows for a paste.
        const reglages = { 'dom.events.testing.asyncClipboard': true };
        if (!o.mouvement)
            reglages['ui.prefersReducedMotion'] = 1;
        if (o.tactile)
            Object.assign(reglages, { 'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1 });
        if (o.telechargements)
            Object.assign(reglages, {
                'browser.download.folderList': 2, 'browser.download.dir': o.telechargements,
                'browser.download.useDownloadDir': true, 'browser.download.start_downloads_in_tmp_dir': false,
                'browser.download.always_ask_before_handling_new_types': false,
            });
        b = await puppeteer.launch({
            ...commun, browser: 'firefox', executablePath: e.programme, extraPrefsFirefox: reglages, args: o.plus,
        });
    } else {
        // V8 gives WebAssembly its 128-bit vectors only on a processor with
        // SSE4.1: told there is none, this Chromium has none. A finger is
        // the page's own setting here (setViewport's hasTouch).
        b = await puppeteer.launch({
            ...commun, executablePath: e.programme,
            args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                ...(o.simd ? [] : ['--js-flags=--no-enable-sse4-1']),
                ...(o.mouvement ? [] : ['--force-prefers-reduced-motion']), ...o.plus],
        });
        // Through the browser's own session, kept open with it.
        if (o.telechargements)
            await (await b.target().createCDPSession()).send('Browser.setDownloadBehavior',
                { behavior: 'allow', downloadPath: o.telechargements });
    }
    const close = b.close.bind(b);
    b.close = async () => {
        await close();
        fs.rmSync(profil, { recursive: true, force: true });
    };
    return b;
}

// The key a driver is sent for a key's name, where puppeteer's own would
// be another: over WebDriver BiDi its 'Enter' is the keypad's Enter, the
// main one is WebDriver's Return, and it has no 'Space'. The tests name
// keys as Chromium does, and check which key the page saw.
const TOUCHES = { firefox: { Enter: '\uE006', NumpadEnter: '\uE007', Space: ' ' } };

// Lets the pages of a browser context write and read the clipboard. Firefox
// lets a page write it on a click as it is, and reads it back for the tests
// by a setting given at its start.
export async function presse_papiers(contexte, adresse) {
    if (MOTEUR === 'chromium')
        await contexte.overridePermissions(adresse, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    else if (contexte.presse_papiers)
        await contexte.presse_papiers(adresse);
}

// The ids of the elements that the browser's accessibility tree gives a
// role (and a name, if given), in puppeteer's words: 'image' for an img.
export async function roles(p, role, nom) {
    const q = nom === undefined ? `[role="${role}"]` : `[name="${nom}"][role="${role}"]`;
    return Promise.all((await p.$$(`::-p-aria(${q})`)).map(e => e.evaluate(x => x.id)));
}

// A new tab that records every error in the console, page error, failed
// request, error status and breach of the page's Content-Security-Policy:
// the tests require none.
// Its page has no service worker unless asked (travailleur): one would
// answer from its cache, and the server would no longer see what the page
// loads; the offline tests ask for it.
const onglets = new Set();

export async function onglet(b, travailleur = false) {
    const p = await b.newPage();
    onglets.add(p);
    const noms = TOUCHES[MOTEUR];
    if (noms)
        for (const f of ['down', 'up', 'press']) {
            const envoie = p.keyboard[f].bind(p.keyboard);
            p.keyboard[f] = (touche, ...plus) => envoie(noms[touche] ?? touche, ...plus);
        }
    if (!travailleur)
        await p.evaluateOnNewDocument(() => { delete Navigator.prototype.serviceWorker; });
    // Chromium says so in the console too; this way no wording can hide one.
    await p.evaluateOnNewDocument(() => document.addEventListener('securitypolicyviolation',
        e => console.error(`Content-Security-Policy violation: ${e.violatedDirective} ${e.blockedURI}`)));
    // In front, where it gets display refreshes.
    await p.bringToFront();
    // WebKitGTK's pages record their own.
    if (p.erreurs)
        return p;
    p.erreurs = [];
    p.on('console', m => {
        if (m.type() === 'error')
            p.erreurs.push(`console ${m.type()}: ${m.text()}`);
    });
    p.on('pageerror', e => p.erreurs.push(`page error: ${e.message}`));
    p.on('requestfailed', r => p.erreurs.push(`request failed: ${r.url()} ${r.failure()?.errorText}`));
    p.on('response', r => {
        if (r.status() >= 400)
            p.erreurs.push(`status ${r.status()}: ${r.url()}`);
    });
    return p;
}

export function attr(p, nom) {
    return p.$eval('#feu', (t, n) => t.getAttribute(n), nom);
}

export function ligne(p) {
    return p.$eval('#ligne', l => l.textContent);
}

export async function images(p) {
    return Number(await attr(p, 'data-frame'));
}

// Waits until the canvas has drawn at least n frames; if it does not, says
// where it stopped.
export async function jusqua(p, n, delai = 60000 * LENTEUR) {
    try {
        await p.waitForFunction(m => Number(document.getElementById('feu').dataset.frame) >= m,
            { timeout: delai, polling: 100 }, n);
    } catch (e) {
        const etat = await p.evaluate(() => `frame ${document.getElementById('feu').dataset.frame}, ` +
            `tab ${document.visibilityState}, line '${document.getElementById('ligne').textContent}'`);
        throw new Error(`waited ${delai} ms for frame ${n}: ${etat}`);
    }
}

// Waits until the page has had n more display refreshes: a check that
// nothing more is drawn counts refreshes, which a busy machine gives
// slowly, not milliseconds. A hidden tab gets none.
export async function rafraichissements(p, n, delai = 60000 * LENTEUR) {
    await p.evaluate(k => {
        window.rafraichis = 0;
        const compte = () => {
            if (++window.rafraichis < k)
                requestAnimationFrame(compte);
        };
        requestAnimationFrame(compte);
    }, n);
    await p.waitForFunction(k => window.rafraichis >= k, { timeout: delai, polling: 50 }, n)
        .catch(async () => assert.fail(`waited ${delai} ms for ${n} display refreshes: ` +
            `${await p.evaluate(() => window.rafraichis)} came, tab ${await p.evaluate(() => document.visibilityState)}`));
}

// Runs verifie, which throws, until it no longer does; at the deadline its
// last error is the test's.
export async function finit_par(verifie, delai = 30000) {
    for (const fin = Date.now() + delai; ;) {
        try {
            return await verifie();
        } catch (e) {
            if (Date.now() > fin)
                throw e;
        }
        await new Promise(r => setTimeout(r, 50));
    }
}

// The canvas's pixels, red, green, blue and alpha, row after row.
export async function toile(p) {
    const b64 = await p.$eval('#feu', t => {
        const d = t.getContext('2d').getImageData(0, 0, 800, 600).data;
        let s = '';
        for (let i = 0; i < d.length; i += 0x8000)
            s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
        return btoa(s);
    });
    return Buffer.from(b64, 'base64');
}

// The native run's pixels for this seed (already cut to 32 bits), frames
// and Enter frames.
export function attendu(graine, frames, enter = '') {
    return execFileSync(ATTENDU, [String(graine), String(frames), enter], { maxBuffer: 8 << 20 });
}

// How the canvas differs from the native run: the count of pixels that
// differ, the first of them, and how many are lit (a black page would be a
// weak comparison).
export function ecarts(rgba, rgb) {
    let differents = 0, premier = null, allumes = 0;
    for (let i = 0; i < 800 * 600; i++) {
        const a = [rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]];
        const b = [rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 255];
        if (b[0] || b[1] || b[2])
            allumes++;
        if (a.some((v, k) => v !== b[k])) {
            differents++;
            premier ??= `row ${Math.floor(i / 800)}, column ${i % 800}: canvas ${a}, native ${b}`;
        }
    }
    return { differents, premier, allumes };
}

// The canvas is the native run, with enough lit to tell.
export async function pareil(p, graine, frames, enter) {
    const e = ecarts(await toile(p), attendu(graine, frames, enter));
    assert.ok(e.allumes > 50, `only ${e.allumes} lit pixels`);
    assert.equal(e.differents, 0, e.premier);
}

// What axe-core finds wrong on the page as it stands, one line a rule, with
// the elements it found: the tests require nothing. Evaluated through the
// browser's debugging protocol, which the page's policy does not govern.
// options: axe.run's.
export async function accessibilite(p, options = {}) {
    const require = createRequire(path.join(MODULES, 'package.json'));
    await p.evaluate(fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8'));
    return p.evaluate(async o => (await window.axe.run(document, o)).violations
        .map(v => `${v.id} (${v.help}): ${v.nodes.map(n => n.target.join(' ')).join(', ')}`), options);
}
