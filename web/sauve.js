// Save, loaded by the page (web/feu.js) on the first click of its button,
// as a script of the page's: it shares the page's scope, its state (graine,
// faites, frappees, vitesse) and its functions (dit, liste_frappes).
'use strict';

// Save: the fire shown so far as the GIF feu-film writes for the command
// line shown beside the file's name, encoded by feu-film's own writer in a
// worker (ecrivain.js), which loads it (feu-gif.wasm) on the first Save.
// The GIF plays at the speed the fire was seen: 60 display refreshes a
// second of vitesse frames each, one frame in K kept at F a second, F at
// most the 50 browsers honour. At most IMAGES_GIF frames, about 20 s at
// speed 1, a file of 5 to 20 MB: a longer fire keeps one frame in K more,
// at the same speed, jerkier; past 60 * vitesse * IMAGES_GIF frames (10 min
// at speed 1), F is 1 and the GIF plays slower than the fire. docs/web.md.
const IMAGES_GIF = 600;
let ecrivain = null;     // the worker, kept from one Save to the next
let sauvegarde = null;   // the Save under way: its file's name

function cadence(n) {
    const par_seconde = 60 * vitesse;
    const k = Math.min(n, Math.max(Math.ceil(par_seconde / 50), Math.ceil(n / IMAGES_GIF)));
    return { k, f: Math.min(50, Math.max(1, Math.round(par_seconde / k))) };
}

// Called by the page's sauve_clic, Save's button already off.
function sauve_film() {
    if (sauvegarde)
        return;
    if (faites === 0 || faites > wasm.feu_images_max()) {
        sauve.disabled = false;
        if (faites > 0)
            dit(`Only the first ${wasm.feu_images_max()} frames can be saved, and this fire has ${faites}.`);
        return;
    }
    const n = faites;
    const { k, f } = cadence(n);
    const nom = `feu-${graine}.gif`;
    const mots = ['feu-film', '--seed', `${graine}`, '--frames', `${n}`];
    if (frappees.length)
        mots.push('--enter', liste_frappes());
    mots.push('--every', `${k}`, '--fps', `${f}`, '-o', nom);
    sauvegarde = nom;
    // The line is Save's while it runs, with its Cancel.
    const progres = texte => {
        dit(texte);
        annule.hidden = false;
    };
    progres(`Saving ${nom}…`);
    if (!ecrivain) {
        ecrivain = new Worker('ecrivain.js');
        ecrivain.onerror = e => {
            e.preventDefault();
            fin_sauvegarde();
            dit(`Not saved: ${e.message || 'the writer would not start'}`);
        };
    }
    ecrivain.onmessage = ({ data }) => {
        if (data.progres !== undefined) {
            progres(`Saving ${nom}: ${Math.floor(100 * data.progres / data.total)}%`);
            return;
        }
        fin_sauvegarde();
        if (data.faute !== undefined) {
            dit(`Not saved: ${data.faute}`);
            return;
        }
        donne(new File([data.fichier], nom, { type: 'image/gif' }), mots.join(' '));
    };
    ecrivain.postMessage({ mots });
}

function fin_sauvegarde() {
    sauvegarde = null;
    sauve.disabled = false;
}

// Cancel: the worker ended, nothing handed over; the next Save starts one
// anew.
function annule_sauvegarde() {
    if (!sauvegarde)
        return;
    ecrivain.terminate();
    ecrivain = null;
    fin_sauvegarde();
    dit('Not saved: cancelled.');
}

// The file to the visitor: on a phone the share sheet, where the browser
// shares files; else, or if it refuses, a download. The line says the
// file's name and the command that writes the same bytes.
async function donne(fichier, ligne_film) {
    dit('');
    const mienne = paroles;
    let partage_fait = false;
    if (tactile && navigator.canShare?.({ files: [fichier] })) {
        try {
            await navigator.share({ files: [fichier] });
            partage_fait = true;
        } catch (e) {
            // Closed by the visitor: nothing more. Refused (too long since the
            // tap): a download.
            partage_fait = e.name === 'AbortError';
        }
    }
    if (!partage_fait) {
        const a = document.createElement('a');
        a.href = URL.createObjectURL(fichier);
        a.download = fichier.name;
        a.click();
        setTimeout(() => URL.revokeObjectURL(a.href), 60000);
    }
    if (mienne !== paroles)
        return;
    ligne.textContent = `${fichier.name}, the file of this command:`;
    commande.value = ligne_film;
    commande.hidden = false;
}

annule.addEventListener('click', annule_sauvegarde);
