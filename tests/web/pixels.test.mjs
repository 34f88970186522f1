// The canvas after a run asked for in the address, held to the native
// headless run pixel for pixel: seeds, frame counts, Enter frames, speeds,
// and the build without 128-bit vectors.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as o from './outils.mjs';

const m = o.banc();

// graine: the seed the demo gets.
const cas = [
    { seed: '1765000000', graine: 1765000000, frames: 1, enter: '', speed: 1 },
    { seed: '1765000000', graine: 1765000000, frames: 60, enter: '', speed: 4 },
    { seed: '20261215', graine: 20261215, frames: 300, enter: '', speed: 10 },
    { seed: '77', graine: 77, frames: 120, enter: '1-100', speed: 8 },
    { seed: '4242', graine: 4242, frames: 400, enter: '200-259,300', speed: 20 },
    { seed: '1765000000', graine: 1765000000, frames: 1200, enter: '150-151', speed: 100 },
    { seed: '4294967295', graine: 4294967295, frames: 90, enter: '30', speed: 3 },
    { seed: '0', graine: 0, frames: 45, enter: '', speed: 1 },
];

// sans_simd: the browser is made to say it has no 128-bit vectors.
async function joue(c, sans_simd = false) {
    const p = await o.onglet(m.b);
    if (sans_simd)
        await p.evaluateOnNewDocument(() => { WebAssembly.validate = () => false; });
    const q = new URLSearchParams({ seed: c.seed, frames: c.frames, speed: c.speed });
    if (c.enter)
        q.set('enter', c.enter);
    await p.goto(`${m.s.url}?${q}`);
    await o.jusqua(p, c.frames);
    const r = {
        images: await o.images(p),
        build: await o.attr(p, 'data-build'),
        enter: await o.attr(p, 'data-enter'),
        ligne: await o.ligne(p),
        ecarts: o.ecarts(await o.toile(p), o.attendu(c.graine, c.frames, c.enter)),
    };
    // The last frame stays: nothing more is drawn.
    await new Promise(r => setTimeout(r, 200));
    r.apres = await o.images(p);
    r.erreurs = p.erreurs;
    await p.close();
    return r;
}

for (const c of cas) {
    test(`seed ${c.seed}, ${c.frames} frames, enter '${c.enter}', speed ${c.speed}`, async () => {
        const r = await joue(c);
        assert.equal(r.build, 'simd128');
        assert.equal(r.images, c.frames);
        assert.equal(r.apres, c.frames);
        assert.equal(r.enter, c.enter || null);
        assert.match(r.ligne, new RegExp(`^${c.frames} frames, as asked`));
        assert.ok(r.ecarts.allumes > 50, `only ${r.ecarts.allumes} lit pixels`);
        assert.equal(r.ecarts.differents, 0, r.ecarts.premier);
        assert.deepEqual(r.erreurs, []);
    });
}

test('a browser without 128-bit vectors gets the other build, and the same pixels', async () => {
    for (const c of [cas[2], cas[4]]) {
        const r = await joue(c, true);
        assert.equal(r.build, 'plain');
        assert.equal(r.images, c.frames);
        assert.ok(r.ecarts.allumes > 50);
        assert.equal(r.ecarts.differents, 0, r.ecarts.premier);
        assert.deepEqual(r.erreurs, []);
    }
});
