// Real input: keys through the browser's own keyboard events, a mouse
// button and a finger held on the canvas, presses between two frames, keys
// held as another tab takes the focus, and a tab hidden and shown again.
// Each run that stops is held to the native run with the frames that had
// Enter down, as the page lists them.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as o from './outils.mjs';

const m = o.plateau();

const attends = ms => new Promise(r => setTimeout(r, ms));

// A tab that also records every key event as "type key code", and every
// pointer going down or up as "type pointer-type". With gel, its display
// refreshes can be held back: window.gele set, the page's next frame waits
// (window.tenus() counts the waiting) until window.degele() lets it through.
async function ouvre(recherche, gel = false) {
    const p = await o.onglet(m.b);
    await p.evaluateOnNewDocument(() => {
        window.touches = [];
        for (const t of ['keydown', 'keyup'])
            document.addEventListener(t, e => window.touches.push(`${t} ${e.key} ${e.code}`), true);
        window.appuis = [];
        for (const t of ['pointerdown', 'pointerup'])
            document.addEventListener(t, e => window.appuis.push(`${t} ${e.pointerType}`), true);
    });
    if (gel)
        await p.evaluateOnNewDocument(() => {
            // Refreshes go on meanwhile: some input waits for one.
            const raf = window.requestAnimationFrame.bind(window);
            let tenus = 0;
            const attend = f => raf(t => {
                if (!window.gele)
                    f(t);
                else if (++tenus)
                    attend(f);
            });
            window.gele = false;
            window.tenus = () => tenus;
            window.degele = () => { window.gele = false; };
            window.requestAnimationFrame = attend;
        });
    await p.goto(`${m.s.url}?${recherche}`);
    return p;
}

// Waits until the page has seen these events, as the tab records them.
async function vus(p, evenements) {
    await p.waitForFunction(v => v.every(e => window.touches.includes(e) || window.appuis.includes(e)),
        { timeout: 30000, polling: 50 }, evenements).catch(async () => assert.fail(`the page saw only: ${
        await p.evaluate(() => [...window.touches, ...window.appuis].join(', '))}`));
}

// Holds down from frame 20 and lets go: 30 frames after the first with
// Enter down where one is expected, else 50 frames after the page saw it go
// down (the event bas). The frames with Enter down then form one range,
// inside the time it was held, which ends when the page sees it come up
// (haut): an event may take a few frames to arrive on a busy machine.
async function tiens(p, appuie, lache, attendue, bas, haut) {
    await o.jusqua(p, 20);
    const avant = await o.images(p);
    await appuie();
    await vus(p, [bas]);
    if (attendue) {
        await p.waitForFunction(() => document.getElementById('feu').dataset.enter, { timeout: 30000 });
        await o.jusqua(p, Number((await o.attr(p, 'data-enter')).split('-')[0]) + 30);
    } else {
        await o.jusqua(p, await o.images(p) + 50);
    }
    await lache();
    await vus(p, [haut]);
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
    const t = await tiens(p, () => p.keyboard.down('Enter'), () => p.keyboard.up('Enter'), true,
        'keydown Enter Enter', 'keyup Enter Enter');
    await o.jusqua(p, 240);
    const enter = await o.attr(p, 'data-enter');
    plage(enter, t);
    await o.pareil(p, 1765000000, 240, enter);
    assert.deepEqual(p.erreurs, []);
    await p.close();
});

test("the keypad's Enter does nothing", async t => {
    if (o.inexprimable(t, { webkit: "its driver's keypad Enter (U+E007) reaches the page as the main Enter, code 'Enter'" }))
        return;
    const p = await ouvre('seed=31&frames=150&speed=2');
    // The browser tells it apart from the main Enter by its code alone.
    await tiens(p, () => p.keyboard.down('NumpadEnter'), () => p.keyboard.up('NumpadEnter'), false,
        'keydown Enter NumpadEnter', 'keyup Enter NumpadEnter');
    await o.jusqua(p, 150);
    assert.equal(await o.attr(p, 'data-enter'), null);
    await o.pareil(p, 31, 150, '');
    assert.deepEqual(p.erreurs, []);
    await p.close();
});

// Escape acts as it goes down: held, the fire has stopped before it comes
// up. Once the page has seen the key go down, it stops within a refresh:
// 30 frames on, it has not.
const echaps = [
    { nom: 'Escape stops at the end of the frame, leaves it on show and says where', graine: 808, tenue: false },
    { nom: 'Escape held down: the fire has stopped before the key comes up', graine: 809, tenue: true },
];

for (const c of echaps) {
    test(c.nom, async () => {
        const p = await ouvre(`seed=${c.graine}&speed=2`);
        await o.jusqua(p, 30);
        await p.keyboard.down('Escape');
        if (!c.tenue)
            await p.keyboard.up('Escape');
        await p.waitForFunction(() => window.touches.includes('keydown Escape Escape'));
        const vu = await o.images(p);
        await p.waitForFunction(k => /^Stopped/.test(document.getElementById('ligne').textContent) ||
            Number(document.getElementById('feu').dataset.frame) >= k, { timeout: 60000 }, vu + 30);
        const n = await o.images(p);
        assert.match(await o.ligne(p), /^Stopped/,
            `still running at frame ${n}, Escape down${c.tenue ? ' and held' : ''} since frame ${vu}`);
        if (c.tenue)
            await p.keyboard.up('Escape');
        await o.rafraichissements(p, 20);
        assert.equal(await o.images(p), n);
        assert.equal(await o.ligne(p), `Stopped after ${n} frames.`);
        assert.equal(await p.$eval('#feu', t => t.hidden), false);
        await o.pareil(p, c.graine, n, '');
        assert.deepEqual(p.erreurs, []);
        await p.close();
    });
}

// A pointer held on the canvas is Enter held; held anywhere else, nothing.
// WebKitGTK's driver sends a touch pointer as a mouse, and Xvfb has no touch
// screen.
const TOUCHER = { webkit: 'its driver sends a touch pointer as a mouse' };
const pointeurs = [
    { nom: 'the mouse button', graine: 9, sur: 'canvas', appuie: (p, x, y) => p.mouse.move(x, y).then(() => p.mouse.down()), lache: p => p.mouse.up() },
    { nom: 'a finger', graine: 10, sur: 'canvas', appuie: (p, x, y) => p.touchscreen.touchStart(x, y), lache: p => p.touchscreen.touchEnd(), type: 'touch', inexprimable: TOUCHER },
    // Let go over the text, the button still comes up on the canvas.
    {
        nom: 'the mouse button let go off the canvas', graine: 14, sur: 'canvas',
        appuie: (p, x, y) => p.mouse.move(x, y).then(() => p.mouse.down()),
        lache: p => au_centre(p, '#ligne').then(([x, y]) => p.mouse.move(x, y, { steps: 5 })).then(() => p.mouse.up()),
    },
    { nom: 'the mouse button off the canvas', graine: 11, sur: '#ligne', appuie: (p, x, y) => p.mouse.move(x, y).then(() => p.mouse.down()), lache: p => p.mouse.up() },
];

async function au_centre(p, selecteur) {
    const r = await (await p.$(selecteur)).boundingBox();
    return [r.x + r.width / 2, r.y + r.height / 2];
}

for (const c of pointeurs) {
    test(`${c.nom} held`, async essai => {
        if (o.inexprimable(essai, c.inexprimable ?? {}))
            return;
        const p = await ouvre(`seed=${c.graine}&frames=200&speed=2`);
        const [x, y] = await au_centre(p, c.sur);
        const type = c.type ?? 'mouse';
        const t = await tiens(p, () => c.appuie(p, x, y), () => c.lache(p), c.sur === 'canvas',
            `pointerdown ${type}`, `pointerup ${type}`);
        await o.jusqua(p, 200);
        const enter = await o.attr(p, 'data-enter');
        if (c.sur === 'canvas')
            plage(enter, t);
        else
            assert.equal(enter, null);
        await o.pareil(p, c.graine, 200, enter ?? '');
        assert.deepEqual(p.erreurs, []);
        await p.close();
    });
}

// Held when another tab takes the focus, and let go there: the page never
// sees it come up, and lets go of it as it loses the focus. The frames with
// Enter down end before the tab came back.
const ailleurs = [
    { nom: 'Enter', graine: 15, appuie: p => p.keyboard.down('Enter'), lache: a => a.keyboard.up('Enter') },
    // puppeteer lets a button up only where it went down: Chromium's other
    // tab is told directly. WebDriver keeps the input tab by tab: there the
    // other tab has no button down, and letting go sends nothing.
    {
        nom: 'the mouse button', graine: 19,
        appuie: p => au_centre(p, 'canvas').then(([x, y]) => p.mouse.move(x, y)).then(() => p.mouse.down()),
        lache: a => (o.MOTEUR === 'chromium' ? a.createCDPSession().then(s => s.send('Input.dispatchMouseEvent',
            { type: 'mouseReleased', x: 10, y: 10, button: 'left', clickCount: 1 })) : a.mouse.up()),
    },
];

for (const c of ailleurs) {
    test(`${c.nom} held while another tab takes the focus, let go there`, async () => {
        const p = await ouvre(`seed=${c.graine}&frames=200&speed=2`);
        await o.jusqua(p, 20);
        await c.appuie(p);
        await p.waitForFunction(() => document.getElementById('feu').dataset.enter, { timeout: 30000 });
        await o.jusqua(p, Number((await o.attr(p, 'data-enter')).split('-')[0]) + 10);
        const autre = await m.b.newPage();
        await autre.bringToFront();
        // Polled by the clock: a hidden tab gets no refreshes.
        await p.waitForFunction(() => !document.hasFocus(), { timeout: 30000, polling: 50 })
            .catch(() => assert.fail('the tab kept the focus behind another one'));
        const parti = await o.images(p);
        await c.lache(autre);
        await p.bringToFront();
        await autre.close();
        await o.jusqua(p, 200);
        const enter = await o.attr(p, 'data-enter');
        const r = /^(\d+)-(\d+)$/.exec(enter ?? '');
        assert.ok(r, `the frames with Enter down: '${enter}'`);
        assert.ok(Number(r[2]) <= parti, `Enter down in frames ${enter}, the focus gone after frame ${parti}`);
        await o.pareil(p, c.graine, 200, enter);
        assert.deepEqual(p.erreurs, []);
        await p.close();
    });
}

// A press and its release both between two frames: the frame after has
// Enter down, and only that one. The page's refreshes are held back while
// the real events go in, so that no frame can come between them.
const breves = [
    { nom: 'Enter pressed', graine: 16, vus: ['keydown Enter Enter', 'keyup Enter Enter'], fait: p => p.keyboard.press('Enter') },
    { nom: 'a click', graine: 17, vus: ['pointerdown mouse', 'pointerup mouse'], fait: (p, x, y) => p.mouse.click(x, y) },
    { nom: 'a tap', graine: 18, vus: ['pointerdown touch', 'pointerup touch'], fait: (p, x, y) => p.touchscreen.tap(x, y), inexprimable: TOUCHER },
];

for (const c of breves) {
    test(`${c.nom} between two frames: Enter down in one frame`, async t => {
        if (o.inexprimable(t, c.inexprimable ?? {}))
            return;
        const p = await ouvre(`seed=${c.graine}&frames=100&speed=2`, true);
        const [x, y] = await au_centre(p, 'canvas');
        await o.jusqua(p, 20);
        await p.evaluate(() => { window.gele = true; });
        // Polled by the clock: puppeteer's polling by refresh would be held too.
        await p.waitForFunction(() => window.tenus() > 0, { polling: 50 });
        const n = await o.images(p);
        await c.fait(p, x, y);
        await vus(p, c.vus);
        assert.equal(await o.images(p), n, 'a frame came between the press and its release');
        await p.evaluate(() => window.degele());
        await o.jusqua(p, 100);
        const enter = await o.attr(p, 'data-enter');
        assert.equal(enter, String(n + 1), `pressed and let go after frame ${n}`);
        await o.pareil(p, c.graine, 100, enter);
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
    await p.waitForFunction(() => document.visibilityState === 'hidden', { timeout: 30000 })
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
