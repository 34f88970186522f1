// Real input: keys through the browser's own keyboard events, a mouse
// button and a finger held on the canvas, and a tab hidden and shown again.
// Each run that stops is held to the native run with the frames that had
// Enter down, as the page lists them.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as o from './outils.mjs';

const m = o.banc();

const attends = ms => new Promise(r => setTimeout(r, ms));

// A tab that also records every key event as "type key code".
async function ouvre(recherche) {
    const p = await o.onglet(m.b);
    await p.evaluateOnNewDocument(() => {
        window.touches = [];
        for (const t of ['keydown', 'keyup'])
            document.addEventListener(t, e => window.touches.push(`${t} ${e.key} ${e.code}`), true);
    });
    await p.goto(`${m.s.url}?${recherche}`);
    return p;
}

async function pareil(p, graine, frames, enter) {
    const e = o.ecarts(await o.toile(p), o.attendu(graine, frames, enter));
    assert.ok(e.allumes > 50, `only ${e.allumes} lit pixels`);
    assert.equal(e.differents, 0, e.premier);
}

// Holds down from frame 20 and lets go: 30 frames after the first with
// Enter down where one is expected, else 50 frames later. The frames with
// Enter down then form one range, inside the time it was held; an event
// may take a few frames to arrive on a busy machine.
async function tiens(p, appuie, lache, attendue) {
    await o.jusqua(p, 20);
    const avant = await o.images(p);
    await appuie();
    if (attendue) {
        await p.waitForFunction(() => document.getElementById('feu').dataset.enter, { timeout: 30000 });
        await o.jusqua(p, Number((await o.attr(p, 'data-enter')).split('-')[0]) + 30);
    } else {
        await o.jusqua(p, avant + 50);
    }
    await lache();
    return { avant, apres: await o.images(p) };
}

function plage(enter, t) {
    const m = /^(\d+)-(\d+)$/.exec(enter ?? '');
    assert.ok(m, `the frames with Enter down: '${enter}'`);
    const de = Number(m[1]), a = Number(m[2]);
    assert.ok(de > t.avant && a <= t.apres && a - de >= 29,
        `Enter down in frames ${de} to ${a}, held from after frame ${t.avant} to frame ${t.apres}`);
}

test('Enter held, then let go: the native run with Enter in those frames', async () => {
    const p = await ouvre('seed=1765000000&frames=240&speed=2');
    const t = await tiens(p, () => p.keyboard.down('Enter'), () => p.keyboard.up('Enter'), true);
    await o.jusqua(p, 240);
    const enter = await o.attr(p, 'data-enter');
    plage(enter, t);
    assert.ok((await p.evaluate(() => window.touches)).includes('keydown Enter Enter'));
    await pareil(p, 1765000000, 240, enter);
    assert.deepEqual(p.erreurs, []);
    await p.close();
});

test("the keypad's Enter does nothing", async () => {
    const p = await ouvre('seed=31&frames=150&speed=2');
    await tiens(p, () => p.keyboard.down('NumpadEnter'), () => p.keyboard.up('NumpadEnter'), false);
    await o.jusqua(p, 150);
    // The browser told it apart from the main Enter by its code alone.
    assert.ok((await p.evaluate(() => window.touches)).includes('keydown Enter NumpadEnter'));
    assert.equal(await o.attr(p, 'data-enter'), null);
    await pareil(p, 31, 150, '');
    assert.deepEqual(p.erreurs, []);
    await p.close();
});

test('Escape stops at the end of the frame, leaves it on show and says how to start again', async () => {
    const p = await ouvre('seed=808&speed=2');
    await o.jusqua(p, 30);
    await p.keyboard.press('Escape');
    await p.waitForFunction(() => /^Stopped/.test(document.getElementById('ligne').textContent));
    const n = await o.images(p);
    await attends(300);
    assert.equal(await o.images(p), n);
    assert.equal(await o.ligne(p), `Stopped after ${n} frames. Reload the page to start again.`);
    assert.equal(await p.$eval('#feu', t => t.hidden), false);
    await pareil(p, 808, n, '');
    assert.deepEqual(p.erreurs, []);
    await p.close();
});

// A pointer held on the canvas is Enter held; held anywhere else, nothing.
const pointeurs = [
    { nom: 'the mouse button', graine: 9, sur: 'canvas', appuie: (p, x, y) => p.mouse.move(x, y).then(() => p.mouse.down()), lache: p => p.mouse.up() },
    { nom: 'a finger', graine: 10, sur: 'canvas', appuie: (p, x, y) => p.touchscreen.touchStart(x, y), lache: p => p.touchscreen.touchEnd() },
    { nom: 'the mouse button off the canvas', graine: 11, sur: '#ligne', appuie: (p, x, y) => p.mouse.move(x, y).then(() => p.mouse.down()), lache: p => p.mouse.up() },
];

for (const c of pointeurs) {
    test(`${c.nom} held`, async () => {
        const p = await ouvre(`seed=${c.graine}&frames=200&speed=2`);
        const r = await (await p.$(c.sur)).boundingBox();
        const t = await tiens(p, () => c.appuie(p, r.x + r.width / 2, r.y + r.height / 2), () => c.lache(p),
            c.sur === 'canvas');
        await o.jusqua(p, 200);
        const enter = await o.attr(p, 'data-enter');
        if (c.sur === 'canvas')
            plage(enter, t);
        else
            assert.equal(enter, null);
        await pareil(p, c.graine, 200, enter ?? '');
        assert.deepEqual(p.erreurs, []);
        await p.close();
    });
}

// Every value data-frame takes is kept: a burst of catch-up frames would
// show as a step of more than speed, a stall as no more steps.
test('a tab hidden and shown again goes on at its pace: no catch-up, no stall', async () => {
    const p = await ouvre('seed=5&speed=3');
    await o.jusqua(p, 30);
    await p.evaluate(() => {
        window.valeurs = [];
        new MutationObserver(() => window.valeurs.push(Number(document.getElementById('feu').dataset.frame)))
            .observe(document.getElementById('feu'), { attributes: true, attributeFilter: ['data-frame'] });
    });
    const autre = await m.b.newPage();
    await autre.bringToFront();
    await p.waitForFunction(() => document.visibilityState === 'hidden', { timeout: 5000 })
        .catch(() => assert.fail('the tab did not become hidden behind another one'));
    const cache = await o.images(p);
    await attends(1000);
    assert.ok(await o.images(p) - cache <= 3, 'frames ran while hidden');
    await p.bringToFront();
    await p.waitForFunction(() => document.visibilityState === 'visible');
    const revenu = await o.images(p);
    await o.jusqua(p, revenu + 60);
    const v = await p.evaluate(() => window.valeurs);
    const pas = v.slice(1).map((x, i) => x - v[i]);
    assert.ok(pas.every(d => d === 3), `steps of data-frame: ${pas.join(' ')}`);
    assert.deepEqual(p.erreurs, []);
    await autre.close();
    await p.close();
});
