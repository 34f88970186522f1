// The page on every screen: phones upright and sideways, laptops, a large
// screen at twice the pixels, the windows the page has always been tried
// in. In each, the fire lies inside the window, nothing is wider than the
// window, nothing moves once shown, the words fit the device, and the fire
// takes the room beside its controls: each page pixel a whole number of
// screen pixels where that loses no more than a tenth of it, else all of it.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as o from './outils.mjs';

const m = o.plateau();

const TELEPHONE = { isMobile: true, hasTouch: true };

const ecrans = [
    { nom: 'a phone upright', width: 390, height: 844, deviceScaleFactor: 3, ...TELEPHONE },
    { nom: 'a small phone upright', width: 360, height: 740, deviceScaleFactor: 3, ...TELEPHONE },
    { nom: 'a phone sideways', width: 844, height: 390, deviceScaleFactor: 3, ...TELEPHONE },
    { nom: 'a laptop', width: 1366, height: 625, deviceScaleFactor: 1 },
    { nom: 'a larger laptop', width: 1280, height: 800, deviceScaleFactor: 1 },
    { nom: 'a large screen at 2', width: 1920, height: 1080, deviceScaleFactor: 2 },
    { nom: 'the tests\' own window', width: 1000, height: 760, deviceScaleFactor: 1 },
    { nom: 'a tall window', width: 1700, height: 1300, deviceScaleFactor: 1 },
    { nom: 'a small window', width: 640, height: 480, deviceScaleFactor: 1 },
    { nom: 'the tests\' own window at 2', width: 1000, height: 760, deviceScaleFactor: 2 },
    { nom: 'a window at 1.5', width: 900, height: 700, deviceScaleFactor: 1.5 },
    // Sizes that fall between screen pixels: the height limits the fire
    // to 792.53 pixels wide; an odd width at 1.5 to 1351.5 screen pixels.
    { nom: 'a window the height limits', width: 900, height: 700, deviceScaleFactor: 1 },
    { nom: 'an odd width at 1.5', width: 901, height: 1000, deviceScaleFactor: 1.5 },
];

// Where everything stands, in CSS pixels.
function mesure(p) {
    return p.evaluate(() => {
        const boite = id => document.getElementById(id).getBoundingClientRect().toJSON();
        return {
            toile: boite('feu'), commandes: boite('commandes'), ligne: document.getElementById('ligne').textContent,
            w: window.innerWidth, h: window.innerHeight, ratio: window.devicePixelRatio,
            large: document.documentElement.scrollWidth, haut: document.documentElement.scrollHeight,
            zoom: window.visualViewport.scale,
        };
    });
}

// The room beside the controls as they stand, below the fire or to its
// side: the width, in CSS pixels, of the largest 4:3 box it holds.
function piece(r) {
    const dessous = r.commandes.top >= r.toile.bottom - 0.5;
    const w = dessous ? r.w : r.w - r.commandes.width, h = dessous ? r.h - r.commandes.height : r.h;
    return Math.min(w, h * 4 / 3);
}

function verifie(e, r) {
    const t = r.toile;
    const boite = `canvas at ${t.left},${t.top} to ${t.right},${t.bottom}`;
    assert.equal(r.ratio, e.deviceScaleFactor);
    assert.ok(t.left >= 0 && t.top >= 0 && t.right <= r.w && t.bottom <= r.h, `${boite}, outside the window of ${r.w}x${r.h}`);
    assert.ok(r.large <= r.w && r.haut <= r.h, `the document is ${r.large}x${r.haut} in a window of ${r.w}x${r.h}`);
    assert.equal(r.zoom, 1, 'the browser zoomed the page out');
    const c = r.commandes;
    assert.ok(c.left >= 0 && c.top >= 0 && c.right <= r.w && c.bottom <= r.h, 'the controls are outside the window');
    assert.ok(Math.abs(t.width * 3 - t.height * 4) <= 4 / r.ratio, `${boite}: not 4:3`);
    // Never past its room (give or take the layout's 64ths of a pixel),
    // and at least nine tenths of it.
    const place = piece(r);
    assert.ok(t.width <= place + 1 / 64 && t.height <= place * 3 / 4 + 1 / 64,
        `${boite}: larger than its room, ${place} by ${place * 3 / 4}`);
    assert.ok(t.width >= 0.9 * place, `${t.width} wide, less than 90 % of the ${place} it has room for`);
    // In screen pixels: 800 times a whole number where one fits the room
    // and keeps nine tenths of it, the largest such, and never past it;
    // else the whole room, to a screen pixel.
    const ecran = t.width * r.ratio, room = place * r.ratio;
    const entiers = [];
    for (let k = 1; 800 * k <= room; k++)
        if (800 * k >= 0.9 * room)
            entiers.push(800 * k);
    if (entiers.length) {
        const voulu = entiers.at(-1);
        assert.ok(ecran >= voulu - 1 && t.width <= voulu / r.ratio + 1 / 64 && t.height <= voulu * 3 / 4 / r.ratio + 1 / 64,
            `${boite}: ${ecran} screen pixels wide, not ${voulu}, 800 times a whole number, in a room of ${room}`);
    } else
        assert.ok(ecran >= room - 1, `${boite}: ${ecran} screen pixels wide, in a room of ${room} where no whole ` +
            'number of screen pixels a page pixel fits');
}

// WebKitGTK's driver sizes a window, and nothing else: a phone's finger is
// beyond it, and so is a pixel ratio that is no whole number, by which GTK
// scales the browser it starts (m.ratio).
function ailleurs(e) {
    if (e.hasTouch)
        return { webkit: 'a phone: its driver emulates no touch screen, and Xvfb has none' };
    if (!Number.isInteger(e.deviceScaleFactor))
        return { webkit: `a pixel ratio of ${e.deviceScaleFactor}: GTK scales by whole numbers only` };
    return {};
}

for (const e of ecrans) {
    test(`${e.nom}, ${e.width}x${e.height} at ${e.deviceScaleFactor}`, async t => {
        if (o.inexprimable(t, ailleurs(e)))
            return;
        // A finger: a browser whose pointer is one.
        const p = await o.onglet(e.hasTouch ? await m.tactile() : await m.ratio(e.deviceScaleFactor));
        await p.setViewport(e);
        // Every shift from the first paint, as the browser scores them;
        // those not yet handed to the observer included. Not every engine
        // scores them: where the fire, the controls and the buttons stand is
        // also noted at every refresh from the first, each place once (the
        // line moves as it gets its first words, unseen).
        await p.evaluateOnNewDocument(() => {
            window.decalages = [];
            if (PerformanceObserver.supportedEntryTypes.includes('layout-shift')) {
                window.observateur = new PerformanceObserver(l => window.decalages.push(...l.getEntries().map(d => d.value)));
                window.observateur.observe({ type: 'layout-shift', buffered: true });
            }
            window.places = [];
            const note = () => {
                const boites = ['feu', 'commandes', 'boutons'].map(id => document.getElementById(id)?.getBoundingClientRect());
                if (boites.every(b => b)) {
                    const [f, ...autres] = boites;
                    const place = JSON.stringify([f.x, f.y, f.width, f.height, ...autres.flatMap(b => [b.x, b.y])]);
                    if (window.places.at(-1) !== place)
                        window.places.push(place);
                }
                requestAnimationFrame(note);
            };
            requestAnimationFrame(note);
        });
        await p.goto(`${m.s.url}?seed=3`);
        // Two seconds of frames at 60 refreshes a second, however long
        // a busy machine takes to draw them: WebKit, drawing a large window
        // in software, was seen at half a frame a second under load.
        await o.jusqua(p, 120, 120000 * o.LENTEUR);
        const r = await mesure(p);
        verifie(e, r);
        assert.deepEqual(await p.evaluate(() => [...window.decalages, ...(window.observateur?.takeRecords() ?? []).map(d => d.value)]),
            [], 'the layout shifted');
        const places = await p.evaluate(() => window.places);
        assert.equal(places.length, 1, `the fire, the controls or the buttons moved: ${places.join(' then ')}`);
        assert.equal(r.ligne, e.hasTouch ? 'Hold a finger on the fire for bursts.'
            : 'Hold Enter, or the mouse button on the fire, for bursts. Escape stops.');
        assert.deepEqual(p.erreurs, []);
        await p.close();
    });
}

// Turned, resized, zoomed in the browser: the page follows.
test('the window changes under a running page, which follows', async t => {
    const p = await o.onglet(m.b);
    await p.goto(`${m.s.url}?seed=3`);
    await o.jusqua(p, 2);
    // The page follows at its next resize event, which the browser sends
    // when it gets round to it: until then, the last size stands.
    for (const e of ecrans) {
        const pas_ici = ailleurs(e)[o.MOTEUR] ?? (o.MOTEUR === 'webkit' && e.deviceScaleFactor !== 1 &&
            `a pixel ratio of ${e.deviceScaleFactor}: GTK's scale is set at the browser's start`);
        if (pas_ici) {
            t.diagnostic(`${e.nom} left out in ${o.MOTEUR}: ${pas_ici}`);
            continue;
        }
        await p.setViewport(e);
        await o.finit_par(async () => verifie(e, await mesure(p))).catch(x => assert.fail(`${e.nom}: ${x.message}`));
    }
    assert.deepEqual(p.erreurs, []);
    await p.close();
});
