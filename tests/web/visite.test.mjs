// What a visitor does besides watching: the buttons (Stop, Start again,
// Full screen, Share; Save has its own file, sauve) by mouse and by keyboard alone, a shared link that
// replays the fire, the wish for less motion, the page opened from disk,
// and axe-core's checks in every state the page can be in.
import assert from 'node:assert/strict';
import path from 'node:path';
import { test } from 'node:test';

import * as o from './outils.mjs';

const m = o.plateau();

const etat = p => p.evaluate(() => document.documentElement.dataset.etat);

async function clique(p, id) {
    await p.click(`#${id}`);
}

// Stopped: no frame after, the line says where, and the frames are the
// native run's.
async function arretee(p, graine) {
    await p.waitForFunction(() => document.documentElement.dataset.etat === 'fin', { timeout: 30000 });
    const n = await o.images(p);
    await o.rafraichissements(p, 20);
    assert.equal(await o.images(p), n, 'frames ran after the stop');
    assert.equal(await o.ligne(p), `Stopped after ${n} frames.`);
    assert.equal(await p.$eval('#arret', b => b.disabled), true);
    await o.pareil(p, graine, n, (await o.attr(p, 'data-enter')) ?? '');
    return n;
}

// Waits until the page lists n runs of frames with Enter down, and with
// lachee, a frame drawn without it after the last: the page has seen the
// key or the button go down, or come up again, and the next press cannot
// run into this one. Returns the runs, as [from, to].
async function frappes(p, n, lachee, quoi) {
    await p.waitForFunction((k, l) => {
        const t = document.getElementById('feu');
        const plages = (t.dataset.enter ?? '').split(',').filter(Boolean);
        return plages.length >= k && (!l || Number(t.dataset.frame) > Number(plages[k - 1].split('-').pop()));
    }, { timeout: 60000, polling: 50 }, n, lachee).catch(async () =>
        assert.fail(`${quoi}: at frame ${await o.images(p)}, the frames with Enter down are '${await o.attr(p, 'data-enter')}'`));
    return (await o.attr(p, 'data-enter')).split(',').map(r => r.split('-').map(Number));
}

// Waits until the button says it, and the page is in full screen or not:
// the page changes the word when the browser tells it, which can come
// after the change itself.
async function plein_ecran(p, dedans) {
    const mot = dedans ? 'Leave full screen' : 'Full screen';
    await p.waitForFunction((d, m) => (document.fullscreenElement === document.documentElement) === d &&
        document.getElementById('plein').textContent === m, { timeout: 30000, polling: 50 }, dedans, mot)
        .catch(async () => assert.fail(`the button says '${await p.$eval('#plein', b => b.textContent)}', ` +
            `full screen: ${await p.evaluate(() => document.fullscreenElement !== null)}, ` +
            `the line: '${await o.ligne(p)}'`));
}

// Waits until a new run has drawn its first frames: the seed is not the
// one before, and the count is back below the old run's (n), which stays on
// show until then.
async function relancee(p, graine, n) {
    await p.waitForFunction((g, k) => {
        const t = document.getElementById('feu');
        return t.dataset.seed !== g && Number(t.dataset.frame) < k;
    }, { timeout: 30000 }, String(graine), n).catch(async () =>
        assert.fail(`no new run: seed ${await o.attr(p, 'data-seed')}, frame ${await o.images(p)}`));
}

// axe-core's findings in this state: none.
async function accessible(p, quand) {
    assert.deepEqual(await o.accessibilite(p), [], quand);
}

test('Stop ends the frames as Escape does; the fire is a named image, the line polite news, running and stopped', async () => {
    const p = await o.onglet(m.b);
    await p.goto(`${m.s.url}?seed=41&speed=2`);
    await o.jusqua(p, 20);
    // As the browser's accessibility tree has them, the way a screen reader
    // gets them: a status is polite news unless told otherwise.
    const nom = await o.attr(p, 'aria-label');
    assert.match(nom ?? '', /fire/, 'the canvas has no name that says what it shows');
    assert.deepEqual(await o.roles(p, 'image', nom), ['feu'], 'the canvas is no image with that name');
    assert.deepEqual(await o.roles(p, 'status'), ['ligne'], 'the line is not the status');
    assert.equal(await p.$eval('#ligne', l => l.getAttribute('aria-live') ?? 'polite'), 'polite', 'the line is not announced politely');
    assert.match(await o.ligne(p), /^Hold Enter/);
    await accessible(p, 'running');
    await clique(p, 'arret');
    await arretee(p, 41);
    assert.equal(await o.attr(p, 'data-enter'), null, 'the click threw a burst');
    await accessible(p, 'stopped');
    assert.deepEqual(p.erreurs, []);
    await p.close();
});

test('Start again: a fresh run, without a reload, without the address\'s end or Enter frames', async () => {
    const p = await o.onglet(m.b);
    await p.goto(`${m.s.url}?seed=42&frames=400&enter=1-300&speed=2`);
    await o.jusqua(p, 60);
    await p.evaluate(() => { window.meme_page = true; });
    await clique(p, 'encore');
    const graine = Number(await o.attr(p, 'data-seed'));
    assert.notEqual(graine, 42);
    assert.equal(await p.evaluate(() => window.meme_page), true, 'the page was loaded again');
    // The address asked for 400: the new run goes past them.
    await o.jusqua(p, 420);
    assert.equal(await etat(p), 'marche');
    assert.equal(await o.attr(p, 'data-enter'), null);
    // A press now lists its own frames alone, not the old run's with them;
    // the pixels and the shared link too.
    await p.keyboard.press('Enter');
    const [[de], ...autres] = await frappes(p, 1, true, 'Enter pressed after Start again');
    const enter = await o.attr(p, 'data-enter');
    assert.ok(autres.length === 0 && de > 420, `the frames with Enter down: ${enter}`);
    await p.keyboard.press('Escape');
    const fin = await arretee(p, graine);
    await clique(p, 'partage');
    await p.waitForFunction(() => !document.getElementById('lien').hidden, { timeout: 30000 });
    assert.equal(await p.$eval('#lien', l => l.value),
        `${m.s.url}?seed=${graine}&frames=${fin}&enter=${enter}&speed=2`);
    // Started again after a stop, it runs again, with another seed.
    const arret = await o.images(p);
    await clique(p, 'encore');
    await relancee(p, graine, arret);
    await o.jusqua(p, 10);
    assert.equal(await etat(p), 'marche');
    assert.notEqual(Number(await o.attr(p, 'data-seed')), graine);
    assert.deepEqual(p.erreurs, []);
    await p.close();
});

// Tab reaches every button; Enter and Space work them there, and throw no
// burst. A button clicked with the mouse keeps no focus, so that Enter
// throws bursts again at once.
test('the keyboard alone works every button, and no button throws a burst', async () => {
    const p = await o.onglet(m.b);
    await p.goto(`${m.s.url}?seed=43&speed=2`);
    await o.jusqua(p, 10);
    const ordre = [];
    for (let i = 0; i < 5; i++) {
        await p.keyboard.press('Tab');
        ordre.push(await p.evaluate(() => document.activeElement.id));
    }
    assert.deepEqual(ordre, ['arret', 'encore', 'plein', 'partage', 'sauve']);
    // Share, by Enter on it: the link shows (no clipboard is granted here).
    // A burst would show in the first frame drawn after the key.
    await p.keyboard.down('Shift');
    await p.keyboard.press('Tab');
    await p.keyboard.up('Shift');
    await p.keyboard.press('Enter');
    const vue = await o.images(p);
    await p.waitForFunction(() => !document.getElementById('lien').hidden, { timeout: 30000 });
    await o.jusqua(p, vue + 1);
    assert.equal(await o.attr(p, 'data-enter'), null, 'Enter on Share threw a burst');
    // Back to Start again, worked by Space.
    await p.keyboard.down('Shift');
    await p.keyboard.press('Tab');
    await p.keyboard.press('Tab');
    await p.keyboard.up('Shift');
    assert.equal(await p.evaluate(() => document.activeElement.id), 'encore');
    const avant = await o.attr(p, 'data-seed');
    const faites = await o.images(p);
    await p.keyboard.press('Space');
    await relancee(p, avant, faites);
    await o.jusqua(p, 10);
    assert.equal(await o.attr(p, 'data-enter'), null, 'Space on Start again threw a burst');
    // Clicked, Share takes the focus from Start again: Enter is a burst again.
    await clique(p, 'partage');
    assert.equal(await p.evaluate(() => document.activeElement === document.body), true);
    await p.keyboard.press('Enter');
    await p.waitForFunction(() => document.getElementById('feu').dataset.enter, { timeout: 30000 });
    // Stop, from the keyboard, on its button.
    await p.focus('#arret');
    await p.keyboard.press('Enter');
    await arretee(p, Number(await o.attr(p, 'data-seed')));
    assert.deepEqual(p.erreurs, []);
    await p.close();
});

// Refused the clipboard, Share shows the link selected in its field, for
// the visitor to copy; Enter typed there is the field's, not a burst.
test('Enter in the shown link\'s field throws no burst', async () => {
    const p = await o.onglet(m.b);
    await p.evaluateOnNewDocument(() => {
        navigator.clipboard.writeText = () => Promise.reject(new DOMException('Write permission denied.', 'NotAllowedError'));
    });
    await p.goto(`${m.s.url}?seed=48&speed=2`);
    await o.jusqua(p, 10);
    await clique(p, 'partage');
    await p.waitForFunction(() => !document.getElementById('lien').hidden, { timeout: 30000 });
    assert.equal(await p.evaluate(() => document.activeElement.id), 'lien');
    // The frame the page was at when the key reached it, once its own
    // handler has run: a burst would show in the next one.
    await p.evaluate(() => window.addEventListener('keydown', e => {
        if (e.code === 'Enter')
            window.vue = Number(document.getElementById('feu').dataset.frame);
    }));
    await p.keyboard.press('Enter');
    await p.waitForFunction(() => window.vue !== undefined, { timeout: 30000 });
    await o.jusqua(p, await p.evaluate(() => window.vue) + 2);
    assert.equal(await o.attr(p, 'data-enter'), null, 'Enter in the link\'s field threw a burst');
    assert.equal(await p.evaluate(() => document.activeElement.id), 'lien');
    assert.deepEqual(p.erreurs, []);
    await p.close();
});

test('Full screen, and back', async () => {
    const p = await o.onglet(m.b);
    await p.goto(`${m.s.url}?seed=44`);
    await o.jusqua(p, 5);
    await clique(p, 'plein');
    await plein_ecran(p, true);
    await clique(p, 'plein');
    await plein_ecran(p, false);
    assert.equal(await o.attr(p, 'data-enter'), null);
    assert.equal(await etat(p), 'marche');
    assert.deepEqual(p.erreurs, []);
    await p.close();
});

// Real key presses and a held pointer, then Stop and Share; the link opened
// in a new page replays the same last frame, which is the native run's.
// Where the clipboard may be written, the link is there; else it is shown.
const partages = [
    // The largest seed: past a signed 32-bit integer's, in the link too.
    { nom: 'copied to the clipboard', graine: 4294967295, presse_papiers: true },
    { nom: 'shown where the browser refuses the clipboard', graine: 46, presse_papiers: false },
];

for (const c of partages) {
    test(`Share: the link replays the fire, ${c.nom}`, async () => {
        const contexte = await m.b.createBrowserContext();
        if (c.presse_papiers)
            await o.presse_papiers(contexte, m.s.url);
        const p = await o.onglet(contexte);
        if (!c.presse_papiers)
            await p.evaluateOnNewDocument(() => {
                navigator.clipboard.writeText = () => Promise.reject(new DOMException('Write permission denied.', 'NotAllowedError'));
            });
        await p.goto(`${m.s.url}?seed=${c.graine}&speed=2&utm_source=essai`);
        // Each press seen down and up again before the next: on a busy
        // machine the page can be many frames behind the test.
        await o.jusqua(p, 20);
        await p.keyboard.press('Enter');
        await frappes(p, 1, true, 'Enter pressed');
        await p.keyboard.down('Enter');
        const [, [tenue]] = await frappes(p, 2, false, 'Enter held');
        await o.jusqua(p, tenue + 20);
        await p.keyboard.up('Enter');
        await frappes(p, 2, true, 'Enter let go');
        const t = await (await p.$('#feu')).boundingBox();
        await p.mouse.move(t.x + t.width / 4, t.y + t.height / 3);
        await p.mouse.down();
        const [, , [pointee]] = await frappes(p, 3, false, 'the button held');
        await o.jusqua(p, pointee + 30);
        await p.mouse.up();
        await frappes(p, 3, true, 'the button let go');
        await clique(p, 'arret');
        const n = await arretee(p, c.graine);
        const enter = await o.attr(p, 'data-enter');
        assert.equal(enter.split(',').length, 3, `the frames with Enter down: ${enter}`);
        const premiere = await o.toile(p);
        await clique(p, 'partage');
        await p.waitForFunction(() => !document.getElementById('lien').hidden, { timeout: 30000 });
        const lien = await p.$eval('#lien', l => l.value);
        assert.equal(lien, `${m.s.url}?seed=${c.graine}&frames=${n}&enter=${enter}&speed=2`);
        if (c.presse_papiers) {
            assert.equal(await p.evaluate(() => navigator.clipboard.readText()), lien);
            assert.match(await o.ligne(p), /^Copied/);
        } else {
            assert.match(await o.ligne(p), /^The link to these \d+ frames:$/);
            assert.equal(await p.evaluate(() => document.activeElement.id), 'lien');
        }
        await accessible(p, 'the link shown');
        assert.deepEqual(p.erreurs, []);

        const q = await o.onglet(contexte);
        await q.goto(lien);
        await o.jusqua(q, n);
        assert.equal(await o.ligne(q), `${n} frames, as asked.`);
        assert.equal(await o.attr(q, 'data-enter'), enter);
        const seconde = await o.toile(q);
        assert.ok(premiere.equals(seconde), 'the shared link drew another last frame');
        await o.pareil(q, c.graine, n, enter);
        assert.deepEqual(q.erreurs, []);
        await contexte.close();
    });
}

// A clipboard that answers when the test says: the page's i-th request is
// window.demandees[i], its text, answered by window.reponds[i](copie).
// window.repondus[i] is set once the page's own handlers of that answer
// have run: they were there first, and a timer comes after every one of
// them.
function presse_papiers_lent() {
    window.demandees = [];
    window.reponds = [];
    window.repondus = [];
    navigator.clipboard.writeText = texte => {
        const i = window.demandees.length;
        let oui, non;
        const reponse = new Promise((a, b) => { [oui, non] = [a, b]; });
        window.reponds[i] = copie => {
            if (copie)
                oui();
            else
                non(new DOMException('Write permission denied.', 'NotAllowedError'));
            const fini = () => setTimeout(() => { window.repondus[i] = true; });
            reponse.then(fini, fini);
        };
        window.demandees.push(texte);
        return reponse;
    };
}

// The clipboard's i-th request, once the page has made it.
async function demande(p, i) {
    await p.waitForFunction(j => window.demandees?.length > j, { timeout: 30000 }, i);
    return p.evaluate(j => window.demandees[j], i);
}

// The clipboard's i-th answer, once the page has handled it.
async function reponse(p, i, copie) {
    await p.evaluate((j, k) => window.reponds[j](k), i, copie);
    await p.waitForFunction(j => window.repondus[j], { timeout: 30000 }, i);
}

const frames = lien => Number(new URL(lien).searchParams.get('frames'));

// A message is the action's that caused it: a clipboard that answers after
// a later action's message changes nothing on the line. With no later
// action, the answer is Share's, about the frames its link replays. A later
// Share whose clipboard answers first keeps the line, with its own link.
async function stoppee(p) {
    await p.waitForFunction(() => /^Stopped after /.test(document.getElementById('ligne').textContent),
        { timeout: 30000 }).catch(async () => assert.fail(`not stopped: the line says '${await o.ligne(p)}'`));
}

const tardives = [
    { nom: 'no later action' },
    { nom: 'a later Stop', apres: p => clique(p, 'arret').then(() => stoppee(p)) },
    { nom: 'a later Escape', apres: p => p.keyboard.press('Escape').then(() => stoppee(p)) },
    {
        nom: 'a later Start again',
        apres: async p => {
            const [graine, n] = [await o.attr(p, 'data-seed'), await o.images(p)];
            await clique(p, 'encore');
            await relancee(p, graine, n);
        },
    },
    {
        nom: 'a later Share answered first',
        apres: async (p, premiere, copie) => {
            await o.jusqua(p, frames(premiere) + 20);
            await clique(p, 'partage');
            const seconde = await demande(p, 1);
            assert.ok(frames(seconde) > frames(premiere), `the second link, ${seconde}, after the first, ${premiere}`);
            await reponse(p, 1, copie);
            assert.equal(await o.ligne(p), `${copie ? 'Copied, the' : 'The'} link to these ${frames(seconde)} frames:`);
            return seconde;
        },
    },
];

for (const c of tardives)
    for (const copie of [true, false])
        test(`Share's clipboard ${copie ? 'copies' : 'refuses'} late, after ${c.nom}`, async () => {
            const p = await o.onglet(m.b);
            await p.evaluateOnNewDocument(presse_papiers_lent);
            await p.goto(`${m.s.url}?seed=49&speed=2`);
            await o.jusqua(p, 30);
            await clique(p, 'partage');
            const demandee = await demande(p, 0);
            const n = frames(demandee);
            let seconde;
            if (c.apres) {
                seconde = await c.apres(p, demandee, copie);
            } else {
                // Frames go on meanwhile: the line must still count the link's.
                await o.jusqua(p, n + 10);
            }
            const avant = await o.ligne(p);
            await reponse(p, 0, copie);
            if (seconde) {
                assert.equal(await o.ligne(p), avant, 'the first Share\'s late answer wrote over the second\'s');
                assert.equal(await p.$eval('#lien', l => l.value), seconde, 'the link is not the second Share\'s');
                assert.equal(await p.$eval('#lien', l => l.hidden), false);
            } else if (c.apres) {
                assert.equal(await o.ligne(p), avant, 'the late answer wrote over the later message');
                assert.equal(await p.$eval('#lien', l => l.hidden), true, 'the late answer showed the link');
            } else {
                assert.equal(await o.ligne(p), `${copie ? 'Copied, the' : 'The'} link to these ${n} frames:`);
                assert.equal(await p.$eval('#lien', l => l.value), demandee);
                assert.equal(await p.$eval('#lien', l => l.hidden), false);
            }
            assert.deepEqual(p.erreurs, []);
            await p.close();
        });

// With less motion asked for, the first frame only, until Start. The
// browser is told so at its start: not every engine's driver can tell a page.
test('less motion: the first frame waits for Start', async t => {
    const b = await o.navigateur({ mouvement: false });
    t.after(() => b.close());
    const p = await o.onglet(b);
    await p.goto(`${m.s.url}?seed=47&speed=2`);
    await o.jusqua(p, 1);
    await o.rafraichissements(p, 60);
    assert.equal(await o.images(p), 1);
    assert.equal(await etat(p), 'attente');
    assert.equal(await p.$eval('#arret', b => b.textContent), 'Start');
    await o.pareil(p, 47, 1, '');
    await accessible(p, 'waiting');
    await p.focus('#arret');
    await p.keyboard.press('Enter');
    await o.jusqua(p, 40);
    assert.equal(await etat(p), 'marche');
    assert.equal(await o.attr(p, 'data-enter'), null, 'Enter on Start threw a burst');
    assert.equal(await p.$eval('#arret', b => b.textContent), 'Stop');
    await p.keyboard.press('Escape');
    await arretee(p, 47);
    assert.deepEqual(p.erreurs, []);
});

// The message stands alone where the fire would be. axe-core reads the
// stylesheets again itself, which a page from disk may not: there, it is
// told not to (disque).
async function refusee(p, attendue, disque = false) {
    assert.equal(await o.ligne(p), attendue);
    const r = await p.evaluate(() => ({
        toile: document.getElementById('feu').getBoundingClientRect().toJSON(),
        ligne: document.getElementById('ligne').getBoundingClientRect().toJSON(),
        boutons: document.getElementById('boutons').getBoundingClientRect().toJSON(),
        h: window.innerHeight,
    }));
    assert.equal(r.toile.width * r.toile.height, 0, 'the canvas takes room');
    assert.equal(r.boutons.width * r.boutons.height, 0, 'the buttons show');
    assert.ok(r.ligne.top < r.h / 2 && r.ligne.bottom > 0, `the message is at ${r.ligne.top}, in a window ${r.h} high`);
    assert.deepEqual(p.erreurs, []);
    assert.deepEqual(await o.accessibilite(p, disque ? { preload: false } : {}), [], 'refused');
}

test('a wrong value: the message where the fire would be, accessible', async () => {
    const p = await o.onglet(m.b);
    await p.goto(`${m.s.url}?frames=0`, { waitUntil: 'networkidle0' });
    await p.waitForFunction(() => document.documentElement.dataset.etat === 'faute', { timeout: 30000 });
    await refusee(p, 'frames: 0 is not between 1 and 100000');
    assert.deepEqual(p.erreurs, []);
    await p.close();
});

test('opened from disk: the page says it needs a web server, and which', async t => {
    // WebKitGTK's pages record their own errors, by a script the page server
    // puts before the page's: a page read from disk has none.
    if (o.MOTEUR === 'webkit')
        t.diagnostic('in webkit the errors of a page read from disk are not recorded: no script can be put before its own');
    const p = await o.onglet(m.b);
    await p.goto(`file://${path.join(process.env.FEU_WEB, 'index.html')}?seed=3`);
    await p.waitForFunction(() => document.documentElement.dataset.etat === 'faute', { timeout: 30000 });
    await refusee(p, 'This page needs a web server: run sh scripts/web.sh in the project\'s folder and open the address it prints.', true);
    await p.close();
});
