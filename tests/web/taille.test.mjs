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
function page() {
    const p = { w: 0, h: 0, r: 1, proprietes: {}, dataset: {} };
    const racine = {
        get clientWidth() { return p.w; },
        get clientHeight() { return p.h; },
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
