// The fire in a browser: the demo's frames from the effect built for
// WebAssembly, shown on the canvas through the palette. The address takes
// feu-film's options by the same names: seed, frames, enter; and speed,
// frames per display refresh.
'use strict';

const IMAGES_MAX = 100000;  // feu-film's limit
const VITESSE_MAX = 100;
const GRAINE_MAX = 4294967295n;  // the demo keeps 32 bits of its clock

// A function that splats a byte and counts its bits: valid only where
// WebAssembly has its 128-bit vectors.
const ESSAI_SIMD = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1,
                                   8, 0, 65, 0, 253, 15, 253, 98, 11]);

const toile = document.getElementById('feu');
const ligne = document.getElementById('ligne');
const contexte = toile.getContext('2d');

let wasm = null;      // the module's exports
let pixels = null;    // the canvas's picture, over the module's memory
let vitesse = 1;
let images = Infinity;
let liste = [];       // the address's Enter frames, as [from, to]
let faites = 0;       // frames drawn so far
let touche = false;   // Enter held on the main keyboard
const pointeurs = new Set();  // fingers or buttons held on the canvas
let appuye = false;   // Enter or a pointer went down since the last frame
let echap = false;
let arrete = false;
const frappees = [];  // frames that had Enter down, as [from, to]

// A whole number from min to max, digits only; in feu-film's words if not.
function nombre(nom, texte, min, max) {
    if (/^-[0-9]+$/.test(texte))
        throw `${nom}: ${texte} must not be negative`;
    if (!/^[0-9]+$/.test(texte))
        throw `${nom}: '${texte}' is not a whole number`;
    const n = BigInt(texte);
    if (n < min || n > max)
        throw `${nom}: ${texte} is not between ${min} and ${max}`;
    return n;
}

// "10-40,200" into ranges of frames, checked as feu-film checks them.
function frappes(texte, dernier) {
    const plages = [];
    if (texte === '')
        return plages;
    let avant = 0;
    for (const morceau of texte.split(',')) {
        const tiret = morceau.indexOf('-');
        const de = tiret < 0 ? morceau : morceau.slice(0, tiret);
        const a = tiret < 0 ? de : morceau.slice(tiret + 1);
        if (!/^[0-9]+$/.test(de) || !/^[0-9]+$/.test(a))
            throw `enter: '${morceau}' is not a frame or a range of frames like 10-40`;
        // Past 2^53 a frame is not exact, but past any last frame all the same.
        const i = Number(de), j = Number(a);
        if (i < 1)
            throw 'enter: frames are counted from 1';
        if (j < i)
            throw `enter: the range ${morceau} goes backwards`;
        if (i <= avant)
            throw `enter: ${morceau} does not come after frame ${avant}`;
        if (j > dernier)
            throw `enter: frame ${a} is past the last frame, ${dernier}`;
        plages.push([i, j]);
        avant = j;
    }
    return plages;
}

// The address's parameters, or a throw of the line that says what is wrong.
// A name given twice counts as last given, as on feu-film's command line.
function parametres(recherche) {
    const valeurs = new Map();
    for (const [nom, valeur] of new URLSearchParams(recherche)) {
        if (!['seed', 'frames', 'enter', 'speed'].includes(nom))
            throw `unknown parameter '${nom}'`;
        valeurs.set(nom, valeur);
    }
    // The demo's seed: the clock in seconds, of which it keeps 32 bits.
    let graine = BigInt(Math.floor(Date.now() / 1000));
    if (valeurs.has('seed'))
        graine = nombre('seed', valeurs.get('seed'), 0n, GRAINE_MAX);
    if (valeurs.has('frames'))
        images = Number(nombre('frames', valeurs.get('frames'), 1n, BigInt(IMAGES_MAX)));
    if (valeurs.has('enter'))
        liste = frappes(valeurs.get('enter'), images);
    if (valeurs.has('speed'))
        vitesse = Number(nombre('speed', valeurs.get('speed'), 1n, BigInt(VITESSE_MAX)));
    return Number(BigInt.asUintN(32, graine));
}

function dans(plages, k) {
    return plages.some(([de, a]) => k >= de && k <= a);
}

function note_frappe(k) {
    const derniere = frappees[frappees.length - 1];
    if (derniere && derniere[1] === k - 1)
        derniere[1] = k;
    else
        frappees.push([k, k]);
    toile.dataset.enter = frappees.map(([de, a]) => (de === a ? `${de}` : `${de}-${a}`)).join(',');
}

// Each page pixel a whole number of screen pixels where the window has room,
// else shrunk to fit; never smoothed.
function ajuste() {
    const r = window.devicePixelRatio || 1;
    const place = Math.min(window.innerWidth * r / 800, (window.innerHeight - 48) * r / 600);
    const e = place >= 1 ? Math.floor(place) : Math.max(place, 0.1);
    toile.style.width = `${800 * e / r}px`;
    toile.style.height = `${600 * e / r}px`;
}

// One display refresh: vitesse frames, each with Enter read at its top and
// Escape at its bottom, as the demo reads them; then the last one drawn.
// Only refreshes drive it: a hidden tab gets none, and on its return the
// fire goes on from where it was, without catching up.
function tour() {
    for (let n = 0; n < vitesse && !arrete; n++) {
        const k = faites + 1;
        const bas = touche || pointeurs.size > 0 || appuye || dans(liste, k);
        appuye = false;
        if (bas)
            note_frappe(k);
        wasm.feu_image(bas ? 1 : 0);
        faites = k;
        if (echap) {
            arrete = true;
            ligne.textContent = `Stopped after ${faites} frames. Reload the page to start again.`;
        } else if (faites >= images) {
            arrete = true;
            ligne.textContent = `${faites} frames, as asked. Reload the page to run them again.`;
        }
    }
    wasm.feu_pixels();
    contexte.putImageData(pixels, 0, 0);
    toile.dataset.frame = String(faites);
    if (!arrete)
        requestAnimationFrame(tour);
}

function clavier(e, bas) {
    if (e.code === 'Enter') {  // not the keypad's, whose code is NumpadEnter
        if (bas && !touche)
            appuye = true;
        touche = bas;
    } else if (e.code === 'Escape' && bas) {
        echap = true;
    } else {
        return;
    }
    e.preventDefault();
}

async function charge() {
    const simd = WebAssembly.validate(ESSAI_SIMD);
    const fichier = simd ? 'feu-simd128.wasm' : 'feu.wasm';
    const reponse = await fetch(fichier);
    if (!reponse.ok)
        throw new Error(`${fichier}: ${reponse.status} ${reponse.statusText}`);
    // By its bytes, so that any server's type for .wasm will do.
    const { instance } = await WebAssembly.instantiate(await reponse.arrayBuffer(), {});
    toile.dataset.build = simd ? 'simd128' : 'plain';
    return instance.exports;
}

async function debut() {
    let graine;
    try {
        graine = parametres(window.location.search);
    } catch (message) {
        if (typeof message !== 'string')
            throw message;
        toile.hidden = true;
        ligne.textContent = message;
        return;
    }
    ajuste();
    window.addEventListener('resize', ajuste);
    contexte.fillStyle = '#000';
    contexte.fillRect(0, 0, 800, 600);

    try {
        wasm = await charge();
    } catch (e) {
        toile.hidden = true;
        ligne.textContent = `The fire cannot start here: ${e.message}`;
        return;
    }
    wasm._initialize();
    wasm.feu_demarre(graine);
    pixels = new ImageData(new Uint8ClampedArray(wasm.memory.buffer, wasm.feu_pixels(), 800 * 600 * 4), 800, 600);
    toile.dataset.seed = String(graine);

    document.addEventListener('keydown', e => clavier(e, true));
    document.addEventListener('keyup', e => clavier(e, false));
    // A key or a finger let go elsewhere never comes back up here.
    window.addEventListener('blur', () => {
        touche = false;
        pointeurs.clear();
    });
    toile.addEventListener('pointerdown', e => {
        toile.setPointerCapture(e.pointerId);
        pointeurs.add(e.pointerId);
        appuye = true;
        e.preventDefault();
    });
    for (const fin of ['pointerup', 'pointercancel', 'lostpointercapture'])
        toile.addEventListener(fin, e => pointeurs.delete(e.pointerId));
    // A long press would open a menu and cancel the pointer.
    toile.addEventListener('contextmenu', e => e.preventDefault());

    ligne.textContent = 'Hold Enter, or a finger or the mouse button on the fire, for bursts. Escape stops.';
    requestAnimationFrame(tour);
}

debut();
