// The fire's size by web/taille.js itself, run in node on screens of every
// size and pixel ratio, the controls' room read from web/feu.css: the
// fire's box lies in its room and takes whole screen pixels, 4:3, and no
// less than nine tenths of the largest fire the room allows.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';
import vm from 'node:vm';

const WEB = new URL('../../web/', import.meta.url);

// The controls' room, in em, as the stylesheet sets it.
function propriete(nom) {
    const r = new RegExp(`${nom}:\\s*([0-9.]+)`).exec(fs.readFileSync(new URL('feu.css', WEB), 'utf8'));
    assert.ok(r, `no ${nom} in feu.css`);
    return r[1];
}

const EM = 16;
const HAUT = propriete('--commandes-haut');
const LARGE = propriete('--commandes-large');

// The script in a page of its own, with what it reads and writes; its
// resize listener is the function it runs, called again for each screen.
// With a scroll bar `barre` pixels thick, the viewport loses what the bars
// take that the page as laid out now calls for (vue below).
function page(barre = 0) {
    const p = { w: 0, h: 0, r: 1, barre, proprietes: {}, dataset: {} };
    const racine = {
        get clientWidth() { return vue(p).w; },
        get clientHeight() { return vue(p).h; },
        dataset: p.dataset,
        style: { setProperty: (n, v) => { p.proprietes[n] = v; } },
    };
    const contexte = {
        document: { documentElement: racine },
        window: {
            get devicePixelRatio() { return p.r; },
            addEventListener: (type, f) => { if (type === 'resize') p.ajuste = f; },
        },
        getComputedStyle: e => {
            assert.equal(e, racine);
            return {
                fontSize: `${EM}px`,
                getPropertyValue: n => ({ '--commandes-haut': ` ${HAUT}`, '--commandes-large': ` ${LARGE}` })[n] ?? '',
            };
        },
    };
    vm.runInNewContext(fs.readFileSync(new URL('taille.js', WEB), 'utf8'), contexte, { filename: 'taille.js' });
    assert.equal(typeof p.ajuste, 'function', 'taille.js does not follow resizes');
    return p;
}

function px(v) {
    const r = /^(-?[0-9.e+-]+)px$/.exec(v ?? '');
    assert.ok(r, `not a length in pixels: ${v}`);
    return Number(r[1]);
}

// The viewport of a w x h window: a bar across the bottom where the fire
// and the controls are wider than the room left beside a bar down the
// side, which comes where they are taller than the room above the other.
function vue(p) {
    if (!p.barre || p.proprietes['--largeur'] === undefined)
        return { w: p.w, h: p.h };
    const cote = p.dataset.disposition === 'cote';
    const large = px(p.proprietes['--largeur']) + (cote ? LARGE * EM : 0);
    const haut = px(p.proprietes['--hauteur']) + (cote ? 0 : HAUT * EM);
    let bas = false, droite = false;
    for (let i = 0; i < 2; i++) {
        droite = haut > p.h - (bas ? p.barre : 0);
        bas = large > p.w - (droite ? p.barre : 0);
    }
    return { w: p.w - (droite ? p.barre : 0), h: p.h - (bas ? p.barre : 0) };
}

const RATIOS = [1, 1.25, 1.5, 1.75, 2, 2.625, 3];

test('the fire in its room, in whole screen pixels, on every screen', () => {
    const p = page();
    const haut = HAUT * EM, large = LARGE * EM;
    let vus = 0;
    for (const r of RATIOS)
        for (let w = 240; w <= 2600; w += 9)
            for (let h = 240; h <= 1600; h += 5) {
                Object.assign(p, { w, h, r });
                p.ajuste();
                const largeur = px(p.proprietes['--largeur']), hauteur = px(p.proprietes['--hauteur']);
                const ecran = `${w}x${h} at ${r}`;
                // The room for a 4:3 fire, below the controls or beside them.
                const boite = (lw, lh) => Math.max(0, Math.min(lw, lh * 4 / 3));
                const dessous = boite(w, h - haut), cote = boite(w - large, h);
                const piece = p.dataset.disposition === 'cote' ? cote : dessous;
                const fire = `${ecran}: a fire ${largeur}x${hauteur}, ${p.dataset.disposition}, in a room for ${piece} wide`;
                assert.ok(largeur <= piece + 1e-9 && hauteur <= piece * 3 / 4 + 1e-9, `${fire}: larger than its room`);
                assert.ok(Math.abs(largeur * r - Math.round(largeur * r)) < 1e-6 &&
                    Math.abs(hauteur * r - Math.round(hauteur * r)) < 1e-6, `${fire}: not whole screen pixels`);
                assert.ok(Math.abs(largeur * 3 - hauteur * 4) <= 4 / r + 1e-9, `${fire}: not 4:3`);
                if (Math.max(dessous, cote) * r >= 40)
                    assert.ok(largeur >= 0.9 * Math.max(dessous, cote) - 1 / r, `${fire}: less than nine tenths of ${Math.max(dessous, cote)}`);
                vus++;
            }
    assert.ok(vus > 100000, `${vus} screens`);
});

// Made smaller, the fire first meets the window with the old fire's scroll
// bars, which go once it is smaller: whichever way they went, it ends the
// size a window without any bar gives it, and leaves none. First a window
// whose fire was too wide for the new one (the bar across the bottom took
// height) and one whose fire was too tall (the bar down the side took
// width); then every pair of a grid of windows, one resized to the other.
test('resized smaller, the fire is measured again once the old scroll bars go', () => {
    const BARRE = 17;
    const barres = page(BARRE), sans = page();
    let changes = 0, vus = 0;
    const essaie = (de, a, r) => {
        Object.assign(barres, { w: de[0], h: de[1], r });
        barres.ajuste();
        Object.assign(barres, { w: a[0], h: a[1] });
        const avant = vue(barres);
        barres.ajuste();
        Object.assign(sans, { w: a[0], h: a[1], r });
        sans.ajuste();
        const quoi = `${de.join('x')} resized to ${a.join('x')} at ${r}`;
        assert.equal(barres.proprietes['--largeur'], sans.proprietes['--largeur'], `${quoi}: the fire's width`);
        assert.equal(barres.proprietes['--hauteur'], sans.proprietes['--hauteur'], `${quoi}: the fire's height`);
        assert.deepEqual(vue(barres), { w: a[0], h: a[1] }, `${quoi}: scroll bars left`);
        changes += avant.w !== a[0] || avant.h !== a[1];
        vus++;
    };
    essaie([600, 400], [400, 330], 1);
    essaie([400, 300], [400, 260], 1);
    for (const r of [1, 1.5, 2])
        for (let w = 300; w <= 1300; w += 50)
            for (let h = 260; h <= 1000; h += 40)
                for (let w2 = 300; w2 <= w; w2 += 50)
                    for (let h2 = 260; h2 <= h; h2 += 40)
                        essaie([w, h], [w2, h2], r);
    // Resizes that met the old fire's bars at all, or the test tells nothing.
    assert.ok(changes > 1000, `${changes} of ${vus} resizes met a scroll bar`);
});
