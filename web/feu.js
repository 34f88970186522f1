// The fire in a browser: the demo's frames from the effect built for
// WebAssembly, shown on the canvas through the palette. The address takes
// feu-film's options by the same names: seed, frames, enter; and speed,
// frames per display refresh.
'use strict';

// The address's parameters, in the order the module numbers them.
const PARAMETRES = ['seed', 'frames', 'enter', 'speed'];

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
let faites = 0;       // frames drawn so far
let touche = false;   // Enter held on the main keyboard
const pointeurs = new Set();  // fingers or buttons held on the canvas
let appuye = false;   // Enter or a pointer went down since the last frame
let echap = false;
let arrete = false;
const frappees = [];  // frames that had Enter down, as [from, to]

// The address's parameters by name, or a throw of the line that says one is
// unknown. A name given twice counts as last given, as on feu-film's
// command line.
function parametres(recherche) {
    const valeurs = new Map();
    for (const [nom, valeur] of new URLSearchParams(recherche)) {
        if (!PARAMETRES.includes(nom))
            throw `unknown parameter '${nom}'`;
        valeurs.set(nom, valeur);
    }
    return valeurs;
}

// The values read by the module, with feu-film's own parser: written into
// its memory, and its line thrown back if one is wrong. The seed left out is
// the clock in seconds, as the demo takes it. Returns the seed.
function reglages(valeurs) {
    for (const [quel, nom] of PARAMETRES.entries()) {
        if (!valeurs.has(nom))
            continue;
        const octets = new TextEncoder().encode(valeurs.get(nom));
        const ou = wasm.feu_texte(quel, octets.length);
        new Uint8Array(wasm.memory.buffer, ou, octets.length).set(octets);
    }
    const n = wasm.feu_reglages(Math.floor(Date.now() / 1000));
    if (n > 0)
        throw new TextDecoder().decode(new Uint8Array(wasm.memory.buffer, wasm.feu_faute(), n));
    images = wasm.feu_images() || Infinity;
    vitesse = wasm.feu_vitesse();
    return wasm.feu_graine() >>> 0;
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
        const bas = touche || pointeurs.size > 0 || appuye || wasm.feu_frappe(k) !== 0;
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

// The address's line in place of the fire.
function refuse(message) {
    toile.hidden = true;
    ligne.textContent = message;
}

async function debut() {
    let valeurs;
    try {
        valeurs = parametres(window.location.search);
    } catch (message) {
        if (typeof message !== 'string')
            throw message;
        refuse(message);
        return;
    }
    try {
        wasm = await charge();
    } catch (e) {
        refuse(`The fire cannot start here: ${e.message}`);
        return;
    }
    wasm._initialize();
    let graine;
    try {
        graine = reglages(valeurs);
    } catch (message) {
        if (typeof message !== 'string')
            throw message;
        refuse(message);
        return;
    }
    ajuste();
    window.addEventListener('resize', ajuste);
    contexte.fillStyle = '#000';
    contexte.fillRect(0, 0, 800, 600);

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

// Offline after one visit: a service worker keeps the page's files
// (hors-ligne.js). Only over http(s), where browsers have workers; and
// quietly, for without one the fire runs all the same.
function hors_ligne() {
    if (!/^https?:$/.test(window.location.protocol))
        return;
    try {
        navigator.serviceWorker?.register('hors-ligne.js').catch(() => {});
    } catch (e) {
        // An opaque origin (a sandboxed frame) throws at the property.
    }
}

hors_ligne();
debut();
