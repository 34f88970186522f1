// The page installable and offline: after one visit its service worker
// answers for it with no network, pixel for pixel; a new build takes the
// place of the one kept; the manifest and the icons as served and as the
// browser reads them. No console error on any page.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import * as o from './outils.mjs';

const SOURCE = fileURLToPath(new URL('../../web/', import.meta.url));
const CMAKE = process.env.FEU_CMAKE || 'cmake';
const WEB = process.env.FEU_WEB;
const LISTE = process.env.FEU_WEB_LISTE;   // the page's files as the build lists them

const m = o.plateau();

before(() => {
    const manque = ['hors-ligne.js', 'feu.webmanifest'].filter(f => !WEB || !fs.existsSync(path.join(WEB, f)));
    if (manque.length)
        throw new Error(`${manque.join(', ')} missing from ${WEB}: build the page with sh scripts/web.sh --build`);
    if (!LISTE || !fs.existsSync(LISTE))
        throw new Error(`no list of the page's files at '${LISTE}': run through ctest, once the page is built`);
    try {
        execFileSync(CMAKE, ['--version']);
    } catch (e) {
        throw new Error(`no ${CMAKE} to write the worker's fingerprint again: ${e.message}`);
    }
});

// The fingerprint the build wrote into the worker in a page's folder.
function empreinte(dossier) {
    const texte = fs.readFileSync(path.join(dossier, 'hors-ligne.js'), 'utf8');
    const e = /^const EMPREINTE = '([0-9a-f]{16})';$/m.exec(texte);
    assert.ok(e, `no fingerprint in ${dossier}/hors-ligne.js`);
    return e[1];
}

// The worker of a page's folder written again, as the build writes it.
function reecrit(dossier) {
    execFileSync(CMAKE, [`-DPAGE=${dossier}`, `-DMODELE=${SOURCE}hors-ligne.js`, '-P', `${SOURCE}empreinte.cmake`]);
}

// The build's cleanup of a page's folder, against a list of its files.
function menage(dossier, liste) {
    execFileSync(CMAKE, [`-DPAGE=${dossier}`, `-DLISTE=${liste}`, '-DTRAVAILLEUR=hors-ligne.js', '-P', `${SOURCE}menage.cmake`]);
}

// Waits until a service worker answers for the page.
async function tenue(p) {
    try {
        await p.waitForFunction(() => navigator.serviceWorker?.controller != null, { timeout: 30000, polling: 100 });
    } catch (e) {
        throw new Error(`no service worker took the page within 30 s (${p.url()})`);
    }
}

function caches(p) {
    return p.evaluate(() => window.caches.keys());
}

// What the page's cache holds: the paths of its addresses.
function gardes(p, nom) {
    return p.evaluate(async n => (await (await window.caches.open(n)).keys()).map(r => new URL(r.url).pathname), nom);
}

// The canvas after the address's frames, against the native run.
async function feu(p, graine, frames, enter = '') {
    await o.jusqua(p, frames);
    assert.equal(await o.images(p), frames);
    await o.pareil(p, graine, frames, enter);
}

test('after one visit the page runs offline, the same pixels, and asks the server nothing', async () => {
    const p = await o.onglet(m.b, true);
    await p.goto(`${m.s.url}?seed=1765000000&frames=60`);
    await feu(p, 1765000000, 60);
    await tenue(p);
    const noms = await caches(p);
    assert.deepEqual(noms, [`feu ${m.s.url} ${empreinte(WEB)}`]);
    const fichiers = fs.readdirSync(WEB).filter(f => f !== 'hors-ligne.js').map(f => `/${f}`);
    assert.deepEqual((await gardes(p, noms[0])).sort(), ['/', ...fichiers].sort());

    await p.setOfflineMode(true);
    const avant = m.s.requetes.length;
    // WebKitGTK's driver tells of no responses.
    const reponses = [];
    if (o.MOTEUR !== 'webkit')
        p.on('response', r => reponses.push(r));
    await p.reload();
    await feu(p, 1765000000, 60);
    // Another address of the page, never visited: the page kept, its
    // settings read from the address.
    await p.goto(`${m.s.url}?seed=77&frames=120&enter=1-100&speed=8`);
    await feu(p, 77, 120, '1-100');
    assert.equal(await o.attr(p, 'data-enter'), '1-100');
    // Every file from the worker; the server asked nothing by the page.
    // Only Chrome's own check for a new worker, a few seconds after each
    // visit, may reach it: the browser makes it, past the tab's offline
    // mode, and marks it with this header.
    if (o.MOTEUR !== 'webkit')
        assert.ok(reponses.length >= 6, `${reponses.length} responses`);
    // Chromium's protocol also says which responses the worker gave;
    // puppeteer's WebDriver BiDi does not, but the server's pages are kept
    // in no HTTP cache (outils.mjs): offline, only the worker answers.
    if (o.MOTEUR === 'chromium')
        assert.deepEqual(reponses.filter(r => !r.fromServiceWorker()).map(r => r.url()), []);
    const vues = m.s.requetes.slice(avant).filter(r => r.entetes['service-worker'] !== 'script');
    assert.deepEqual(vues.map(r => r.chemin), []);
    assert.ok(m.s.requetes.slice(avant).every(r => r.chemin === '/hors-ligne.js'));
    assert.deepEqual(p.erreurs, []);
    await p.close();
});

// A copy of the page in a folder of its own, changed as a new build would
// change it, its worker written again by the build's own script.
test('a new build takes the place of the one kept, on the next visits', async () => {
    const copie = fs.mkdtempSync(path.join(os.tmpdir(), 'feu-page-'));
    let s;
    try {
        fs.cpSync(WEB, copie, { recursive: true });
        const ecrit = fs.readFileSync(path.join(copie, 'hors-ligne.js'), 'utf8');
        reecrit(copie);
        assert.equal(fs.readFileSync(path.join(copie, 'hors-ligne.js'), 'utf8'), ecrit,
            'the script gives another worker than the build for the same files');
        const ancienne = empreinte(copie);

        s = await o.serveur(copie);
        const p = await o.onglet(m.b, true);
        const marque = () => p.evaluate(() => document.documentElement.dataset.marque ?? null);
        await p.goto(`${s.url}?seed=20261215&frames=30`);
        await feu(p, 20261215, 30);
        await tenue(p);
        assert.deepEqual(await caches(p), [`feu ${s.url} ${ancienne}`]);
        assert.equal(await marque(), null);
        // Caches of others on the same origin, there before the new build:
        // another page's of this kind, in a folder below, and anyone's.
        const autres = [`feu ${s.url}autre/ ${ancienne}`, 'ailleurs'];
        await p.evaluate(noms => Promise.all(noms.map(n => window.caches.open(n))), autres);

        fs.appendFileSync(path.join(copie, 'feu.js'), "\ndocument.documentElement.dataset.marque = 'nouvelle';\n");
        reecrit(copie);
        const nouvelle = empreinte(copie);
        assert.notEqual(nouvelle, ancienne);

        // Back on the page, which the old worker still serves; meanwhile
        // the browser finds the new one, which keeps the new files and
        // drops the old cache, and only that one. Its activation ends
        // once it has dropped what it drops.
        await p.reload();
        await feu(p, 20261215, 30);
        const [vieux, neuf] = [`feu ${s.url} ${ancienne}`, `feu ${s.url} ${nouvelle}`];
        await p.waitForFunction(async (v, n) => {
            const r = await navigator.serviceWorker.getRegistration();
            const noms = await window.caches.keys();
            return !r.installing && !r.waiting && r.active?.state === 'activated' && noms.includes(n) && !noms.includes(v);
        }, { timeout: 30000, polling: 200 }, vieux, neuf).catch(async () =>
            assert.fail(`no new worker in place; the caches: ${(await caches(p)).join(', ')}`));
        const attendus = [neuf, ...autres].sort();
        assert.deepEqual((await caches(p)).sort(), attendus);
        // And once more: the new files.
        await p.reload();
        await feu(p, 20261215, 30);
        assert.equal(await marque(), 'nouvelle');
        assert.deepEqual((await caches(p)).sort(), attendus);
        assert.equal((await gardes(p, neuf)).length, fs.readdirSync(copie).length);
        assert.deepEqual(p.erreurs, []);
        await p.close();
    } finally {
        await s?.ferme();
        fs.rmSync(copie, { recursive: true, force: true });
    }
});

// The page's folder holds the files the build lists and nothing else. An
// older build's folder, with a file since dropped from the list and things
// put there by hand, is left by the build's cleanup with the files listed,
// and the worker, written again, names no other.
test('the page\'s folder holds what the build lists, and a file dropped from the list leaves it', () => {
    const liste = fs.readFileSync(LISTE, 'utf8').split('\n').filter(Boolean);
    assert.ok(liste.includes('feu.webmanifest') && liste.includes('hors-ligne.js'), `the list: ${liste.join(' ')}`);
    assert.deepEqual(fs.readdirSync(WEB).sort(), [...liste].sort(), `${WEB}, against ${LISTE}`);
    const dossier = fs.mkdtempSync(path.join(os.tmpdir(), 'feu-menage-'));
    try {
        const copie = path.join(dossier, 'page');
        fs.cpSync(WEB, copie, { recursive: true });
        const reste = liste.filter(n => n !== 'feu.webmanifest').sort();
        const courte = path.join(dossier, 'site.txt');
        fs.writeFileSync(courte, `${reste.join('\n')}\n`);
        fs.writeFileSync(path.join(copie, 'ancien.js'), '');
        fs.writeFileSync(path.join(copie, '.cache'), '');
        fs.mkdirSync(path.join(copie, 'vieux'));
        fs.writeFileSync(path.join(copie, 'vieux', 'feu.js'), '');
        menage(copie, courte);
        assert.deepEqual(fs.readdirSync(copie).sort(), reste.filter(n => n !== 'hors-ligne.js'),
            'the cleanup left these, the worker that named the rest included');
        reecrit(copie);
        assert.deepEqual(fs.readdirSync(copie).sort(), reste);
        const travailleur = fs.readFileSync(path.join(copie, 'hors-ligne.js'), 'utf8');
        const nommes = [.../^const FICHIERS = \[(.*)\];$/m.exec(travailleur)[1].matchAll(/'([^']*)'/g)].map(n => n[1]);
        assert.deepEqual(nommes, ['./', ...reste.filter(n => n !== 'hors-ligne.js')]);
        // Nothing more to take: the worker stays.
        menage(copie, courte);
        assert.deepEqual(fs.readdirSync(copie).sort(), reste);
        assert.equal(fs.readFileSync(path.join(copie, 'hors-ligne.js'), 'utf8'), travailleur);
    } finally {
        fs.rmSync(dossier, { recursive: true, force: true });
    }
});

// A PNG's width and height, from its header.
function dimensions(octets, quoi) {
    const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    assert.ok(octets.length > 24 && octets.subarray(0, 8).equals(signature) && octets.toString('latin1', 12, 16) === 'IHDR',
        `${quoi} is not a PNG`);
    return `${octets.readUInt32BE(16)}x${octets.readUInt32BE(20)}`;
}

// Fetched from the page's server: its status, type and bytes.
async function charge(adresse) {
    const r = await fetch(adresse);
    return { statut: r.status, type: r.headers.get('content-type'), octets: Buffer.from(await r.arrayBuffer()) };
}

test('the manifest and the favicon: served, each icon the size it claims', async () => {
    const p = await o.onglet(m.b, true);
    await p.goto(`${m.s.url}?seed=3&frames=5`);
    await o.jusqua(p, 5);
    const tete = await p.evaluate(() => ({
        manifeste: document.querySelector('link[rel="manifest"]')?.href,
        icones: [...document.querySelectorAll('link[rel~="icon"]')].map(l => ({ src: l.href, sizes: l.getAttribute('sizes'), type: l.type })),
        couleur: document.querySelector('meta[name="theme-color"]')?.content,
        description: document.querySelector('meta[name="description"]')?.content,
    }));
    assert.ok(tete.manifeste, 'no manifest in the page');
    const r = await charge(tete.manifeste);
    assert.equal(r.statut, 200, tete.manifeste);
    const manifeste = JSON.parse(r.octets.toString('utf8'));
    assert.equal(manifeste.name, 'feu: a particle fire');
    assert.equal(manifeste.short_name, 'feu');
    assert.equal(manifeste.start_url, './');
    assert.equal(manifeste.scope, './');
    assert.ok(['standalone', 'fullscreen'].includes(manifeste.display), manifeste.display);
    assert.equal(manifeste.background_color, '#000000');
    assert.equal(manifeste.theme_color, '#000000');
    assert.equal(tete.couleur, manifeste.theme_color);
    assert.ok(typeof manifeste.description === 'string' && manifeste.description.length > 20);
    assert.ok(tete.description?.length > 20, 'no description in the page');

    // Chrome's install criteria: an icon of 144 pixels or more.
    assert.ok(manifeste.icons?.some(i => i.sizes.split(' ').some(t => parseInt(t, 10) >= 144)),
        'no icon of 144 pixels or more');
    assert.ok(tete.icones.length > 0, 'no favicon in the page');
    const icones = [...manifeste.icons.map(i => ({ ...i, src: new URL(i.src, tete.manifeste).href })), ...tete.icones];
    for (const i of icones) {
        const r = await charge(i.src);
        assert.equal(r.statut, 200, i.src);
        assert.equal(i.type, 'image/png', i.src);
        assert.equal(dimensions(r.octets, i.src), i.sizes, i.src);
    }

    assert.deepEqual(p.erreurs, []);
    await p.close();
});

// Chromium's own reading of the manifest: no fault in it, nothing that keeps
// the page from being installed. A check of Chromium's installing of web
// apps, which the other engines have not.
test('Chromium reads the manifest without a fault, and would install the page', async t => {
    const aucun = 'it installs no web apps: there is no reading of the manifest to ask it for';
    if (o.inexprimable(t, { firefox: aucun, webkit: aucun }))
        return;
    const p = await o.onglet(m.b, true);
    await p.goto(`${m.s.url}?seed=3&frames=5`);
    await o.jusqua(p, 5);
    const manifeste = await p.evaluate(() => document.querySelector('link[rel="manifest"]')?.href);
    const cdp = await p.createCDPSession();
    const lu = await cdp.send('Page.getAppManifest');
    assert.equal(lu.url, manifeste);
    assert.deepEqual(lu.errors, []);
    await tenue(p);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    await cdp.detach();
    assert.deepEqual(p.erreurs, []);
    await p.close();
});
