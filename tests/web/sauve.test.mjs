// Save: the fire shown so far as a GIF whose bytes are feu-film's, the real
// one of the tests' build (FEU_FILM), for the command line the page shows
// beside the file's name; at another speed; past the bound on the number
// of frames; offline after one visit. Cancel leaves no file and the fire
// going; a second Save while one runs starts no second encoding; Save's
// script, worker and writer are loaded on the first Save, not with the page.
//
// The bytes: the download, caught in a folder of the test's (Chromium's
// debugging protocol's setDownloadBehavior, Firefox's settings), and in
// every engine the Blob the page hands to the download
// (URL.createObjectURL), read back from the page. WebKitGTK's driver
// catches no download: there the Blob's bytes alone, and the test says so
// in its output.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import * as o from './outils.mjs';

const FILM = process.env.FEU_FILM;   // the tests' build's feu-film
const dossier = fs.mkdtempSync(path.join(os.tmpdir(), 'feu-sauve-'));
const telechargements = path.join(dossier, 'telechargements');
fs.mkdirSync(telechargements);
const m = o.plateau({ telechargements });
// The engines whose driver catches a download.
const TELECHARGE = o.MOTEUR !== 'webkit';

before(async () => {
    if (!FILM || !fs.existsSync(FILM))
        throw new Error(`no feu-film at '${FILM}': run through ctest, which sets FEU_FILM to the tests' build's`);
    if (!fs.existsSync(path.join(process.env.FEU_WEB ?? '', 'feu-gif.wasm')))
        throw new Error('no feu-gif.wasm in the page: build it with sh scripts/web.sh --build');
});

after(() => {
    fs.rmSync(dossier, { recursive: true, force: true });
});

// A tab whose page keeps every GIF it hands over, and counts the Save
// worker's encodings (the messages the page posts to it).
async function onglet(travailleur = false, b = m.b) {
    const p = await o.onglet(b, travailleur);
    await p.evaluateOnNewDocument(() => {
        window.__gifs = [];
        window.__encodages = 0;
        const cree = URL.createObjectURL;
        URL.createObjectURL = b => {
            if (b instanceof Blob && b.type === 'image/gif')
                window.__gifs.push(b);
            return cree.call(URL, b);
        };
        const Ouvrier = window.Worker;
        window.Worker = class extends Ouvrier {
            postMessage(...a) {
                window.__encodages++;
                return super.postMessage(...a);
            }
        };
    });
    return p;
}

const gifs = p => p.evaluate(() => window.__gifs.length);
const encodages = p => p.evaluate(() => window.__encodages);

// The Blob the page handed over, i, read back a megabyte at a time; or the
// one of another list the test keeps in the page.
async function blob(p, i, liste = '__gifs') {
    const taille = await p.evaluate((k, l) => window[l][k].size, i, liste);
    const morceaux = [];
    for (let de = 0; de < taille; de += 1 << 20)
        morceaux.push(Buffer.from(await p.evaluate(async (k, a, b, l) => {
            const o = new Uint8Array(await window[l][k].slice(a, b).arrayBuffer());
            let s = '';
            for (let j = 0; j < o.length; j += 0x8000)
                s += String.fromCharCode.apply(null, o.subarray(j, j + 0x8000));
            return btoa(s);
        }, i, de, Math.min(taille, de + (1 << 20)), liste), 'base64'));
    return Buffer.concat(morceaux);
}

// feu-film's bytes for the command line the page shows, its -o to a file
// of the test's.
function film(commande) {
    const mots = commande.split(' ');
    assert.equal(mots[0], 'feu-film', commande);
    const o = mots.indexOf('-o');
    assert.ok(o > 0 && o === mots.length - 2, `no -o FILE at the end: ${commande}`);
    const sortie = path.join(dossier, `film-${process.hrtime.bigint()}.gif`);
    execFileSync(FILM, [...mots.slice(1, o), '-o', sortie]);
    const octets = fs.readFileSync(sortie);
    fs.rmSync(sortie);
    return octets;
}

// Where two files first differ, for the message.
function ecart(a, b) {
    let i = 0;
    while (i < a.length && i < b.length && a[i] === b[i])
        i++;
    return `${a.length} bytes against feu-film's ${b.length}, the first difference at byte ${i}`;
}

// The GIF's frames: its image descriptors, found by walking its blocks.
function images_gif(octets) {
    let i = 13 + 3 * 256, n = 0;
    for (;;) {
        const b = octets[i];
        if (b === 0x3b)
            return n;
        if (b === 0x21) {
            i += 2;
        } else if (b === 0x2c) {
            n++;
            i += 10 + 1;
        } else {
            throw new Error(`no GIF block at byte ${i}`);
        }
        while (octets[i] !== 0)
            i += octets[i] + 1;
        i++;
    }
}

// Save clicked, the page's file once handed over: its name and the command
// line on the line, the Blob's bytes, and in Chromium the download's, the
// same. t gets the word of where the bytes came from.
async function sauve(t, p, delai = 120000 * o.LENTEUR) {
    const avant = await gifs(p);
    await p.click('#sauve');
    await p.waitForFunction(() => !document.getElementById('commande').hidden, { timeout: delai, polling: 100 })
        .catch(async () => assert.fail(`no file within ${delai} ms; the line: '${await o.ligne(p)}'`));
    const ligne = await o.ligne(p);
    const commande = await p.$eval('#commande', c => c.value);
    const nom = /^(feu-\d+\.gif), the file of this command:$/.exec(ligne)?.[1];
    assert.ok(nom, `the line: '${ligne}'`);
    assert.ok(commande.endsWith(` -o ${nom}`), `${commande}, for ${nom}`);
    assert.equal(await gifs(p), avant + 1, 'the page handed over no GIF, or more than one');
    const octets = await blob(p, avant);
    if (TELECHARGE) {
        // The download's name, once complete: as the page named it (or,
        // its name taken already, the engine's own variant of it).
        const fichier = path.join(telechargements, nom);
        await o.finit_par(() => assert.deepEqual(fs.readdirSync(telechargements), [nom]), 30000);
        await o.finit_par(() => assert.ok(fs.readFileSync(fichier).equals(octets),
            `the download is not the Blob the page handed over: ${ecart(fs.readFileSync(fichier), octets)}`), 30000);
        fs.rmSync(fichier);
        t.diagnostic(`the bytes of the download ${o.MOTEUR} wrote, ${nom}, and of the Blob the page handed to it`);
    } else {
        t.diagnostic(`${o.MOTEUR}'s driver catches no download: the bytes are those of the Blob the page handed ` +
            `to its download (URL.createObjectURL), read back from the page`);
    }
    const attendus = film(commande);
    assert.ok(octets.equals(attendus), `${commande}: ${ecart(octets, attendus)}`);
    t.diagnostic(`${commande}: ${octets.length} bytes, feu-film's`);
    return { commande, octets };
}

const fin = (p, n) => p.waitForFunction(k => document.documentElement.dataset.etat === 'fin' &&
    Number(document.getElementById('feu').dataset.frame) === k, { timeout: 120000 * o.LENTEUR, polling: 100 }, n);

test('a short fire with Enter frames: feu-film\'s bytes; the writer loaded on the first Save only', async t => {
    const p = await onglet();
    await p.goto(`${m.s.url}?seed=4242&frames=90&enter=10-30,50`);
    await fin(p, 90);
    const SAVE = ['/ecrivain.js', '/feu-gif.wasm', '/sauve.js'];
    const charges = () => m.s.demandes.filter(d => SAVE.includes(d));
    assert.deepEqual(charges(), [], 'the page loaded Save\'s script, worker or writer before any Save');
    const { commande } = await sauve(t, p);
    assert.equal(commande, 'feu-film --seed 4242 --frames 90 --enter 10-30,50 --every 2 --fps 30 -o feu-4242.gif');
    assert.deepEqual(charges().sort(), SAVE);
    // Once more: the writer kept, the same file.
    const encore = await sauve(t, p);
    assert.equal(encore.commande, commande);
    assert.deepEqual(charges().sort(), SAVE);
    assert.deepEqual(await o.accessibilite(p), [], 'saved');
    assert.deepEqual(p.erreurs, []);
    await p.close();
});

test('at another speed, the GIF plays as fast as the fire ran', async t => {
    const p = await onglet();
    await p.goto(`${m.s.url}?seed=77&frames=300&speed=3`);
    await fin(p, 300);
    // 3 frames a refresh, 180 a second: one in 4 kept, 45 a second.
    const { commande, octets } = await sauve(t, p);
    assert.equal(commande, 'feu-film --seed 77 --frames 300 --every 4 --fps 45 -o feu-77.gif');
    assert.equal(images_gif(octets), 75);
    assert.deepEqual(p.erreurs, []);
    await p.close();
});

test('a fire past the bound: at most 600 frames, one in K more kept, at the same speed', async t => {
    const p = await onglet();
    await p.goto(`${m.s.url}?seed=31337&frames=4200&enter=100-900,2000-2100&speed=4`);
    await fin(p, 4200);
    // 240 frames a second: one in 5 would do, 840 frames; one in 7 keeps
    // 600, at 240 / 7 a second.
    const { commande, octets } = await sauve(t, p);
    assert.equal(commande,
        'feu-film --seed 31337 --frames 4200 --enter 100-900,2000-2100 --every 7 --fps 34 -o feu-31337.gif');
    assert.equal(images_gif(octets), 600);
    assert.deepEqual(p.erreurs, []);
    await p.close();
});

test('Cancel leaves no file and the fire going; a second Save meanwhile starts nothing', async t => {
    const p = await onglet();
    await p.goto(`${m.s.url}?seed=99&enter=1-2400&speed=4`);
    await o.jusqua(p, 2400);
    await p.click('#sauve');
    // The button is off while it runs: clicked again, and its handler and
    // Save's own function called all the same, nothing more is started.
    assert.equal(await p.$eval('#sauve', b => b.disabled), true);
    await p.evaluate(() => document.getElementById('sauve').click());
    await p.evaluate(() => window.sauve_clic());
    await p.waitForFunction(() => typeof window.sauve_film === 'function', { timeout: 30000 });
    await p.evaluate(() => window.sauve_film());
    await p.waitForFunction(() => /^Saving feu-99\.gif/.test(document.getElementById('ligne').textContent) &&
        !document.getElementById('annule').hidden, { timeout: 30000, polling: 20 });
    assert.equal(await encodages(p), 1, 'a second encoding was started');
    const vue = await o.images(p);
    await p.click('#annule');
    assert.equal(await o.ligne(p), 'Not saved: cancelled.');
    assert.equal(await p.$eval('#annule', b => b.hidden), true);
    assert.equal(await p.$eval('#sauve', b => b.disabled), false);
    // The fire goes on; nothing is handed over, however long one waits.
    await o.jusqua(p, vue + 60);
    assert.equal(await p.evaluate(() => document.documentElement.dataset.etat), 'marche');
    await o.rafraichissements(p, 30);
    assert.equal(await gifs(p), 0, 'a cancelled Save handed a file over');
    assert.equal(await p.$eval('#commande', c => c.hidden), true);
    assert.deepEqual(fs.readdirSync(telechargements), []);
    assert.equal(await encodages(p), 1);
    // And a Save after it works, with a writer loaded again.
    await p.keyboard.press('Escape');
    await p.waitForFunction(() => document.documentElement.dataset.etat === 'fin', { timeout: 30000 });
    const n = await o.images(p);
    const { commande } = await sauve(t, p);
    assert.match(commande, new RegExp(`^feu-film --seed 99 --frames ${n} --enter 1-${Math.min(n, 2400)} --every \\d+ --fps \\d+ -o feu-99\\.gif$`));
    assert.equal(await encodages(p), 2);
    assert.deepEqual(p.erreurs, []);
    await p.close();
});

test('offline after one visit, Save gives the same bytes', async t => {
    const p = await onglet(true);
    await p.goto(`${m.s.url}?seed=5&frames=30`);
    await fin(p, 30);
    await p.waitForFunction(async () => {
        if (!navigator.serviceWorker?.controller)
            return false;
        for (const n of await caches.keys())
            if (await (await caches.open(n)).match('feu-gif.wasm'))
                return true;
        return false;
    }, { timeout: 60000, polling: 200 }).catch(() => assert.fail('no service worker kept feu-gif.wasm within 60 s'));
    await p.setOfflineMode(true);
    const avant = m.s.requetes.length;
    await p.goto(`${m.s.url}?seed=2026&frames=120&enter=20-40&speed=2`);
    await fin(p, 120);
    const { commande } = await sauve(t, p);
    assert.equal(commande, 'feu-film --seed 2026 --frames 120 --enter 20-40 --every 3 --fps 40 -o feu-2026.gif');
    const vues = m.s.requetes.slice(avant).filter(r => r.entetes['service-worker'] !== 'script');
    assert.deepEqual(vues.map(r => r.chemin), [], 'offline, the page asked the server');
    await p.setOfflineMode(false);
    assert.deepEqual(p.erreurs, []);
    await p.close();
});

test('Save has a name, is reached by Tab after Share, and axe finds nothing while it runs', async () => {
    const p = await onglet();
    await p.goto(`${m.s.url}?seed=12&speed=4`);
    await o.jusqua(p, 2000);
    assert.deepEqual(await o.roles(p, 'button', 'Save'), ['sauve']);
    await p.focus('#partage');
    await p.keyboard.press('Tab');
    assert.equal(await p.evaluate(() => document.activeElement.id), 'sauve');
    await p.keyboard.press('Enter');
    await p.waitForFunction(() => !document.getElementById('annule').hidden, { timeout: 30000, polling: 20 });
    assert.deepEqual(await o.roles(p, 'button', 'Cancel'), ['annule']);
    assert.deepEqual(await o.accessibilite(p), [], 'saving');
    assert.equal(await o.attr(p, 'data-enter'), null, 'Enter on Save threw a burst');
    await p.click('#annule');
    assert.deepEqual(p.erreurs, []);
    await p.close();
});

// A phone's browser that shares files: the test's share sheet takes the
// file, and the page downloads nothing; the sheet refused (a share too
// long after the tap), a download. The sheet itself is the system's, which
// no engine here has: the test stands in for navigator.share.
test('on a touch screen that shares files, the share sheet gets the file; refused, a download', async t => {
    if (o.inexprimable(t, { webkit: 'a finger: its driver emulates no touch screen, and Xvfb has none' }))
        return;
    const p = await onglet(false, await m.tactile());
    await p.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    await p.evaluateOnNewDocument(() => {
        window.__partages = [];
        window.__refus = false;
        navigator.canShare = d => Array.isArray(d?.files) && d.files.length > 0 && d.files.every(f => f instanceof File);
        navigator.share = async d => {
            window.__partages.push(d.files[0]);
            if (window.__refus)
                throw new DOMException('Must be handling a user gesture to perform a share request.', 'NotAllowedError');
        };
    });
    await p.goto(`${m.s.url}?seed=8&frames=60&enter=5-9`);
    await fin(p, 60);
    assert.equal(await o.ligne(p), '60 frames, as asked.');
    await p.click('#sauve');
    await p.waitForFunction(() => !document.getElementById('commande').hidden, { timeout: 120000 * o.LENTEUR, polling: 100 });
    const commande = await p.$eval('#commande', c => c.value);
    assert.equal(commande, 'feu-film --seed 8 --frames 60 --enter 5-9 --every 2 --fps 30 -o feu-8.gif');
    assert.deepEqual(await p.evaluate(() => window.__partages.map(f => [f.name, f.type])), [['feu-8.gif', 'image/gif']]);
    const octets = await blob(p, 0, '__partages');
    assert.ok(octets.equals(film(commande)), `shared: ${ecart(octets, film(commande))}`);
    assert.equal(await gifs(p), 0, 'shared, and downloaded too');
    t.diagnostic(`shared: the File the page gave navigator.share, ${octets.length} bytes, feu-film's`);
    // Refused: the download, feu-film's bytes.
    await p.evaluate(() => { window.__refus = true; });
    const encore = await sauve(t, p);
    assert.equal(encore.commande, commande);
    assert.equal(await p.evaluate(() => window.__partages.length), 2);
    assert.deepEqual(p.erreurs, []);
    await p.close();
});
