// The fire in a browser: the demo's frames from the effect built for
// WebAssembly, shown on the canvas through the palette. The address takes
// feu-film's options by the same names: seed, frames, enter; and speed,
// frames per display refresh. Other names are left alone: links pick up
// tracking parameters on their way.
'use strict';

// The address's parameters, in the order the module numbers them.
const PARAMETRES = ['seed', 'frames', 'enter', 'speed'];

// A function that splats a byte and counts its bits: valid only where
// WebAssembly has its 128-bit vectors.
const ESSAI_SIMD = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1,
                                   8, 0, 65, 0, 253, 15, 253, 98, 11]);

const toile = document.getElementById('feu');
const ligne = document.getElementById('ligne');
const lien = document.getElementById('lien');
const arret = document.getElementById('arret');
const encore = document.getElementById('encore');
const plein = document.getElementById('plein');
const partage = document.getElementById('partage');
const sauve = document.getElementById('sauve');
const annule = document.getElementById('annule');
const commande = document.getElementById('commande');
// Its pixels kept in memory rather than on a GPU: they come from the
// processor at every frame anyway, and WebKit drawing its OpenGL in
// software spends half the processor time on a frame so (performance.md).
const contexte = toile.getContext('2d', { willReadFrequently: true });

// A touch screen gets words for fingers; a keyboard, for keys.
const tactile = matchMedia('(hover: none) and (pointer: coarse)').matches;
const CONSIGNE = tactile ? 'Hold a finger on the fire for bursts.'
    : 'Hold Enter, or the mouse button on the fire, for bursts. Escape stops.';

let wasm = null;      // the module's exports
let pixels = null;    // the canvas's picture, over the module's memory
let vitesse = 1;
let images = Infinity;
let graine = 0;
let rejoue = false;   // the address's Enter frames still apply
let faites = 0;       // frames drawn so far
let touche = false;   // Enter held on the main keyboard
const pointeurs = new Set();  // fingers or buttons held on the canvas
let appuye = false;   // Enter or a pointer went down since the last frame
let echap = false;
let etat = 'fin';     // 'marche', 'attente' (for the visitor to start it) or 'fin'
let prevu = false;    // a refresh is asked for
let frappees = [];    // frames that had Enter down, as [from, to]
let paroles = 0;      // messages put on the line so far

// The value as given: '+' stays a plus, which URLSearchParams would make a
// space; a broken escape stays as written.
function texte(s) {
    try {
        return decodeURIComponent(s);
    } catch {
        return s;
    }
}

// The address's known parameters by name. A name given twice counts as
// last given, as on feu-film's command line.
function parametres(recherche) {
    const valeurs = new Map();
    for (const morceau of recherche.replace(/^\?/, '').split('&')) {
        const egal = morceau.indexOf('=');
        const nom = texte(egal < 0 ? morceau : morceau.slice(0, egal));
        if (PARAMETRES.includes(nom))
            valeurs.set(nom, texte(egal < 0 ? '' : morceau.slice(egal + 1)));
    }
    return valeurs;
}

// The values read by the module, with feu-film's own parser: written into
// its memory, and its line thrown back if one is wrong. The seed left out is
// the clock in seconds, as the demo takes it.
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
    graine = wasm.feu_graine() >>> 0;
}

const compte = n => `${n} ${n === 1 ? 'frame' : 'frames'}`;

function dit(message) {
    paroles++;
    ligne.textContent = message;
    lien.hidden = true;
    commande.hidden = true;
    annule.hidden = true;
}

function note_frappe(k) {
    const derniere = frappees[frappees.length - 1];
    if (derniere && derniere[1] === k - 1)
        derniere[1] = k;
    else
        frappees.push([k, k]);
    toile.dataset.enter = liste_frappes();
}

function liste_frappes() {
    return frappees.map(([de, a]) => (de === a ? `${de}` : `${de}-${a}`)).join(',');
}

// The state, where the tests and the stylesheet can see it, and the first
// button's word for it.
function passe(e) {
    etat = e;
    document.documentElement.dataset.etat = e;
    arret.textContent = e === 'attente' ? 'Start' : 'Stop';
    arret.disabled = e === 'fin';
}

function fin(message) {
    passe('fin');
    dit(message);
}

// One loop at most, however often it is started.
function demande() {
    if (!prevu) {
        prevu = true;
        requestAnimationFrame(tour);
    }
}

// One display refresh: vitesse frames, each with Enter read at its top and
// Escape at its bottom, as the demo reads them; then the last one drawn.
// Only refreshes drive it: a hidden tab gets none, and on its return the
// fire goes on from where it was, without catching up. Waiting, it draws
// one frame and asks for no more.
function tour() {
    prevu = false;
    const n_max = etat === 'attente' ? 1 : vitesse;
    for (let n = 0; n < n_max && etat !== 'fin'; n++) {
        const k = faites + 1;
        const bas = touche || pointeurs.size > 0 || appuye || (rejoue && wasm.feu_frappe(k) !== 0);
        appuye = false;
        if (bas)
            note_frappe(k);
        wasm.feu_image(bas ? 1 : 0);
        faites = k;
        if (echap)
            fin(`Stopped after ${compte(faites)}.`);
        else if (faites >= images)
            fin(`${compte(faites)}, as asked.`);
    }
    wasm.feu_pixels();
    contexte.putImageData(pixels, 0, 0);
    toile.dataset.frame = String(faites);
    if (etat === 'marche')
        demande();
}

// A new run from the demo's start-up; attente leaves it at its first frame
// until the visitor starts it.
function lance(attente) {
    wasm.feu_demarre(graine);
    toile.dataset.seed = String(graine);
    delete toile.dataset.enter;
    frappees = [];
    faites = 0;
    echap = false;
    appuye = false;
    passe(attente ? 'attente' : 'marche');
    dit(attente ? 'Less motion is asked for: the fire waits at its first frame. Start runs it.' : CONSIGNE);
    demande();
}

function clavier(e, bas) {
    if (e.code === 'Enter') {  // not the keypad's, whose code is NumpadEnter
        // On a button or the link, Enter is theirs.
        if (bas && e.target.closest?.('button, input'))
            return;
        if (bas && !touche)
            appuye = true;
        touche = bas;
    } else if (e.code === 'Escape' && bas) {
        arrete();
    } else {
        return;
    }
    e.preventDefault();
}

// Escape, or Stop: running, the frame under way is the last; waiting, the
// first frame stays.
function arrete() {
    if (etat === 'marche')
        echap = true;
    else if (etat === 'attente')
        fin(`Stopped after ${compte(faites)}.`);
}

function arrete_ou_demarre() {
    if (etat !== 'attente') {
        arrete();
        return;
    }
    passe('marche');
    dit(CONSIGNE);
    demande();
}

// A fresh fire: a new seed, no end, none of the address's Enter frames.
function recommence() {
    graine = crypto.getRandomValues(new Uint32Array(1))[0];
    images = Infinity;
    rejoue = false;
    lance(false);
}

function plein_ecran() {
    const demande = document.fullscreenElement ? document.exitFullscreen() : document.documentElement.requestFullscreen();
    demande.catch(e => dit(`No full screen here: ${e.message}`));
}

// The address that replays the frames drawn so far, Enter frames and all.
async function partage_lien() {
    if (faites === 0)
        return;
    if (faites > wasm.feu_images_max()) {
        dit(`Only the first ${wasm.feu_images_max()} frames can be shared, and this fire has ${faites}.`);
        return;
    }
    const n = faites;
    const q = [`seed=${graine}`, `frames=${n}`];
    if (frappees.length)
        q.push(`enter=${liste_frappes()}`);
    if (vitesse !== 1)
        q.push(`speed=${vitesse}`);
    const adresse = `${location.origin}${location.pathname}?${q.join('&')}`;
    // The line is this action's until a later one speaks: the clipboard may
    // answer after a Stop, a Start again or another Share.
    const mienne = ++paroles;
    let copie = false;
    try {
        await navigator.clipboard.writeText(adresse);
        copie = true;
    } catch {
        // No clipboard, or not allowed: the link is shown to copy by hand.
    }
    if (mienne !== paroles)
        return;
    ligne.textContent = copie ? `Copied, the link to these ${compte(n)}:` : `The link to these ${compte(n)}:`;
    lien.value = adresse;
    lien.hidden = false;
    if (!copie) {
        lien.focus();
        lien.select();
    }
}

// Save's own script, web/sauve.js, loaded on the first Save only: the
// page's first load carries its button and these lines, no more. Its
// functions and the page's share the page's scope.
let sauve_chargee = null;

function sauve_clic() {
    if (sauve.disabled)
        return;
    sauve.disabled = true;
    sauve_chargee ??= new Promise((fait, refus) => {
        const s = document.createElement('script');
        s.src = 'sauve.js';
        s.onload = fait;
        s.onerror = () => refus(new Error('sauve.js would not load'));
        document.head.append(s);
    });
    sauve_chargee.then(() => sauve_film(), e => {
        sauve_chargee = null;
        sauve.disabled = false;
        dit(`Not saved: ${e.message}`);
    });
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

// A line in place of the fire, which takes no room.
function refuse(message) {
    toile.hidden = true;
    document.documentElement.dataset.etat = 'faute';
    dit(message);
}

async function debut() {
    const valeurs = parametres(window.location.search);
    // A page read from disk may not fetch its module.
    if (location.protocol === 'file:') {
        refuse('This page needs a web server: run sh scripts/web.sh in the project\'s folder and open the address it prints.');
        return;
    }
    try {
        wasm = await charge();
    } catch (e) {
        refuse(`The fire cannot start here: ${e.message}`);
        return;
    }
    wasm._initialize();
    try {
        reglages(valeurs);
    } catch (message) {
        if (typeof message !== 'string')
            throw message;
        refuse(message);
        return;
    }
    rejoue = true;
    pixels = new ImageData(new Uint8ClampedArray(wasm.memory.buffer, wasm.feu_pixels(), 800 * 600 * 4), 800, 600);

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

    // A click leaves no button with the focus, so that Enter throws bursts
    // again at once; from the keyboard, Tab reaches every button.
    document.getElementById('boutons').addEventListener('mousedown', e => {
        e.preventDefault();
        document.activeElement?.blur();
    });
    arret.addEventListener('click', arrete_ou_demarre);
    encore.addEventListener('click', recommence);
    partage.addEventListener('click', partage_lien);
    sauve.addEventListener('click', sauve_clic);
    encore.disabled = false;
    partage.disabled = false;
    sauve.disabled = false;
    if (document.fullscreenEnabled) {
        plein.disabled = false;
        plein.addEventListener('click', plein_ecran);
        document.addEventListener('fullscreenchange', () => {
            plein.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
        });
    } else {
        plein.hidden = true;
    }

    lance(matchMedia('(prefers-reduced-motion: reduce)').matches);
}

// Installable, and offline after one visit: the manifest, and a service
// worker that keeps the page's files (hors-ligne.js). Only over http(s):
// from disk the browser refuses the manifest with an error and has no
// workers. Quietly, for without them the fire runs all the same.
function hors_ligne() {
    if (!/^https?:$/.test(window.location.protocol))
        return;
    const manifeste = document.createElement('link');
    manifeste.rel = 'manifest';
    manifeste.href = 'feu.webmanifest';
    document.head.append(manifeste);
    try {
        navigator.serviceWorker?.register('hors-ligne.js').catch(() => {});
    } catch (e) {
        // An opaque origin (a sandboxed frame) throws at the property.
    }
}

hors_ligne();
debut();
