// The canvas after a run asked for in the address, held to the native
// headless run pixel for pixel: seeds, frame counts, Enter frames, speeds,
// and the build without 128-bit vectors. Also the modules' sizes. The
// canvas's size in the window is disposition.test.mjs's.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import * as o from './outils.mjs';

const m = o.plateau();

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
// b: another browser than the file's. modules: the .wasm files the page
// asked the server for.
async function joue(c, sans_simd = false, b = m.b) {
    const p = await o.onglet(b);
    if (sans_simd)
        await p.evaluateOnNewDocument(() => { WebAssembly.validate = () => false; });
    const q = new URLSearchParams({ seed: c.seed, frames: c.frames, speed: c.speed });
    if (c.enter)
        q.set('enter', c.enter);
    const avant = m.s.demandes.length;
    await p.goto(`${m.s.url}?${q}`);
    await o.jusqua(p, c.frames);
    const r = {
        modules: m.s.demandes.slice(avant).filter(d => d.endsWith('.wasm')),
        images: await o.images(p),
        build: await o.attr(p, 'data-build'),
        enter: await o.attr(p, 'data-enter'),
        ligne: await o.ligne(p),
        ecarts: o.ecarts(await o.toile(p), o.attendu(c.graine, c.frames, c.enter)),
    };
    // The last frame stays: nothing more is drawn.
    await o.rafraichissements(p, 20);
    r.apres = await o.images(p);
    r.erreurs = p.erreurs;
    await p.close();
    return r;
}

for (const c of cas) {
    test(`seed ${c.seed}, ${c.frames} frames, enter '${c.enter}', speed ${c.speed}`, async () => {
        const r = await joue(c);
        assert.equal(r.build, 'simd128');
        assert.deepEqual(r.modules, ['/feu-simd128.wasm']);
        assert.equal(r.images, c.frames);
        assert.equal(r.apres, c.frames);
        assert.equal(r.enter, c.enter || null);
        assert.equal(r.ligne, `${c.frames} ${c.frames === 1 ? 'frame' : 'frames'}, as asked.`);
        assert.ok(r.ecarts.allumes > 50, `only ${r.ecarts.allumes} lit pixels`);
        assert.equal(r.ecarts.differents, 0, r.ecarts.premier);
        assert.deepEqual(r.erreurs, []);
    });
}

test('a browser without 128-bit vectors gets the other build, and the same pixels', async () => {
    for (const c of [cas[2], cas[4]]) {
        const r = await joue(c, true);
        assert.equal(r.build, 'plain');
        assert.deepEqual(r.modules, ['/feu.wasm']);
        assert.equal(r.images, c.frames);
        assert.ok(r.ecarts.allumes > 50);
        assert.equal(r.ecarts.differents, 0, r.ecarts.premier);
        assert.deepEqual(r.erreurs, []);
    }
});

// Each engine can be started without WebAssembly's 128-bit vectors: it is
// then one of the browsers that truly lack them.
test(`a ${o.MOTEUR} that cannot compile 128-bit vectors loads the other build alone, and the same pixels`, async t => {
    if (o.inexprimable(t, { firefox: 'it has no setting that takes WebAssembly\'s 128-bit vectors away' }))
        return;
    const b = await o.navigateur({ simd: false });
    try {
        const p = await o.onglet(b);
        const octets = [...fs.readFileSync(path.join(process.env.FEU_WEB, 'feu-simd128.wasm'))];
        assert.equal(await p.evaluate(o => WebAssembly.validate(new Uint8Array(o)), octets), false,
            `this ${o.MOTEUR} compiles the build with 128-bit vectors all the same`);
        await p.close();
        const r = await joue(cas[6], false, b);
        assert.deepEqual(r.modules, ['/feu.wasm']);
        assert.equal(r.build, 'plain');
        assert.equal(r.ligne, `${cas[6].frames} frames, as asked.`);
        assert.equal(r.images, cas[6].frames);
        assert.ok(r.ecarts.allumes > 50);
        assert.equal(r.ecarts.differents, 0, r.ecarts.premier);
        assert.deepEqual(r.erreurs, []);
    } finally {
        await b.close();
    }
});

// A Debug build draws the same pixels and only its size tells: about 770 KB
// and 830 KB, against 31 KB and 64 KB for the release build.
const TAILLES_MAX = { 'feu-simd128.wasm': 48 * 1024, 'feu.wasm': 96 * 1024 };

test('the built modules are no bigger than a release build', () => {
    const trop = [];
    for (const [f, max] of Object.entries(TAILLES_MAX)) {
        const n = fs.statSync(path.join(process.env.FEU_WEB, f)).size;
        if (n > max)
            trop.push(`${f}: ${n} bytes, ${n - max} over its limit of ${max}`);
    }
    assert.deepEqual(trop, []);
});
