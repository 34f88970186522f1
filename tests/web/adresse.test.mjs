// The address's parameters: a wrong value gives one line in feu-film's
// words, quoting the text as given, and no fire (nothing drawn; only the
// module that holds feu-film's parser loaded); right ones in any form run,
// and names the page does not know, such as the tracking parameters links
// pick up, are left alone.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as o from './outils.mjs';

const m = o.plateau();

const fautes = [
    ['seed=abc', "seed: 'abc' is not a whole number"],
    ['seed=-1', 'seed: -1 must not be negative'],
    ['seed=%2B5', "seed: '+5' is not a whole number"],
    ['seed=%204', "seed: ' 4' is not a whole number"],
    ['seed=4294967296', 'seed: 4294967296 is not between 0 and 4294967295'],
    ['seed=99999999999999999999', 'seed: 99999999999999999999 is not between 0 and 4294967295'],
    ['frames=0', 'frames: 0 is not between 1 and 100000'],
    ['frames=-5', 'frames: -5 must not be negative'],
    ['frames=100001', 'frames: 100001 is not between 1 and 100000'],
    ['frames=1.5', "frames: '1.5' is not a whole number"],
    ['frames=', "frames: '' is not a whole number"],
    ['enter=10-x', "enter: '10-x' is not a frame or a range of frames like 10-40"],
    ['enter=5,,9', "enter: '' is not a frame or a range of frames like 10-40"],
    ['enter=0-3', 'enter: frames are counted from 1'],
    ['enter=40-10', 'enter: the range 40-10 goes backwards'],
    ['enter=10,5', 'enter: 5 does not come after frame 10'],
    ['frames=50&enter=40-60', 'enter: frame 60 is past the last frame, 50'],
    ['frames=300&enter=1-99999999999999999999', 'enter: frame 99999999999999999999 is past the last frame, 300'],
    ['speed=0', 'speed: 0 is not between 1 and 100'],
    ['speed=101', 'speed: 101 is not between 1 and 100'],
    ['speed=fast', "speed: 'fast' is not a whole number"],
    // A plus is a plus, not the space a form would make of it; an escape
    // that decodes to nothing is quoted as written.
    ['speed=+5', "speed: '+5' is not a whole number"],
    ['seed=%E0%A4', "seed: '%E0%A4' is not a whole number"],
    ['seed=1&colour=red&frames=1.5', "frames: '1.5' is not a whole number"],
];

test('a wrong parameter: its line, and no fire', async () => {
    for (const [recherche, attendue] of fautes) {
        const p = await o.onglet(m.b);
        const avant = m.s.demandes.length;
        await p.goto(`${m.s.url}?${recherche}`, { waitUntil: 'networkidle0' });
        // Refused, and a few refreshes later still nothing drawn.
        await p.waitForFunction(() => document.documentElement.dataset.etat === 'faute', { timeout: 30000 })
            .catch(async () => assert.fail(`${recherche}: not refused; the line says '${await o.ligne(p)}'`));
        await o.rafraichissements(p, 10);
        assert.equal(await o.ligne(p), attendue, recherche);
        assert.equal(await p.$eval('#feu', t => t.hidden), true, recherche);
        assert.equal(await o.attr(p, 'data-frame'), '0', recherche);
        const chargees = m.s.demandes.slice(avant).filter(d => d.endsWith('.wasm'));
        const module = `/${await o.attr(p, 'data-build') === 'simd128' ? 'feu-simd128' : 'feu'}.wasm`;
        assert.deepEqual(chargees, [module], recherche);
        assert.equal(await o.attr(p, 'data-seed'), null, recherche);
        const peints = await p.$eval('#feu', t => t.getContext('2d').getImageData(0, 0, 800, 600).data.some(v => v));
        assert.equal(peints, false, recherche);
        assert.deepEqual(p.erreurs, [], recherche);
        await p.close();
    }
});

// The last of a repeated name counts, as on feu-film's command line; an
// empty Enter list is no Enter; leading zeros are still the number.
test('right parameters in any form run', async () => {
    const bons = [
        ['seed=1&seed=1765000000&frames=30&enter=', 1765000000, 30, ''],
        ['frames=040&seed=0012&enter=005-010', 12, 40, '5-10'],
        ['seed=30&frames=30&enter=30', 30, 30, '30'],
        ['seed=31&frames=30&enter=3,25-30', 31, 30, '3,25-30'],
        // What social sites and mail programs add, and names in another case.
        ['fbclid=IwAR0x-y_z&seed=32&frames=40&utm_source=newsletter&utm_medium=email', 32, 40, ''],
        ['SEED=1&seed=33&Frames=5&frames=45&enter=10-12&colour=red&=&&x', 33, 45, '10-12'],
        // Seeds past a signed 32-bit integer's, up to the last.
        ['seed=2147483648&frames=20&enter=5', 2147483648, 20, '5'],
        ['seed=4294967295&frames=25', 4294967295, 25, ''],
    ];
    for (const [recherche, graine, frames, enter] of bons) {
        const p = await o.onglet(m.b);
        await p.goto(`${m.s.url}?${recherche}`);
        await o.jusqua(p, frames);
        assert.equal(await o.images(p), frames, recherche);
        assert.equal(await o.attr(p, 'data-enter'), enter || null, recherche);
        assert.equal(await o.attr(p, 'data-seed'), String(graine), recherche);
        const e = o.ecarts(await o.toile(p), o.attendu(graine, frames, enter));
        assert.equal(e.differents, 0, `${recherche}: ${e.premier}`);
        assert.deepEqual(p.erreurs, [], recherche);
        await p.close();
    }
});

// The seed left out is the clock's, in seconds, as the demo takes it.
test('no seed: the clock in seconds', async () => {
    const p = await o.onglet(m.b);
    const avant = Math.floor(Date.now() / 1000);
    await p.goto(`${m.s.url}?frames=10`);
    await o.jusqua(p, 10);
    const apres = Math.floor(Date.now() / 1000);
    const graine = Number(await o.attr(p, 'data-seed'));
    assert.ok(graine >= avant && graine <= apres, `seed ${graine}, clock from ${avant} to ${apres}`);
    const e = o.ecarts(await o.toile(p), o.attendu(graine, 10, ''));
    assert.equal(e.differents, 0, e.premier);
    assert.deepEqual(p.erreurs, []);
    await p.close();
});
