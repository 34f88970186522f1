// Save's writer, in a worker of its own (web/sauve.js starts it) so that
// the fire runs on: given feu-film's command line as the page shows it,
// word by word, it loads the writer (feu-gif.wasm, feu-film's parser and
// GIF writer) on its first Save and keeps it for the next ones, renders and
// encodes the frames one after another, a batch at a time, and tells the
// page how far it is:
//   { progres: frames rendered, total }  after each batch
//   { fichier: Blob }                    the GIF, once complete
//   { faute: message }                   what went wrong
// The page cancels by ending the worker.
'use strict';

let wasm = null;

async function charge() {
    const reponse = await fetch('feu-gif.wasm');
    if (!reponse.ok)
        throw new Error(`feu-gif.wasm: ${reponse.status} ${reponse.statusText}`);
    const module = await WebAssembly.compile(await reponse.arrayBuffer());
    // giflib's file functions, which the writer never calls, bring in the
    // system's: each refuses loudly if it ever is.
    const importe = {};
    for (const i of WebAssembly.Module.imports(module))
        if (i.kind === 'function')
            (importe[i.module] ??= {})[i.name] = () => {
                throw new Error(`feu-gif.wasm called ${i.module}.${i.name}`);
            };
    const instance = await WebAssembly.instantiate(module, importe);
    instance.exports._initialize?.();
    return instance.exports;
}

function faute(n) {
    return new TextDecoder().decode(new Uint8Array(wasm.memory.buffer, wasm.feu_gif_faute(), -n));
}

// The bytes written so far, copied out of the module's memory.
function prends(parts) {
    const n = wasm.feu_gif_taille();
    if (n > 0)
        parts.push(new Uint8Array(wasm.memory.buffer, wasm.feu_gif_octets(), n).slice());
    wasm.feu_gif_pris();
}

async function sauve(mots) {
    wasm ??= await charge();
    const octets = new TextEncoder().encode(mots.join('\0'));
    new Uint8Array(wasm.memory.buffer, wasm.feu_gif_texte(octets.length), octets.length).set(octets);
    const total = wasm.feu_gif_debut();
    if (total < 0)
        throw new Error(faute(total));
    const parts = [];
    prends(parts);
    // About a tenth of a second of work a batch, and a message after each.
    for (let faites = 0; faites < total;) {
        const r = wasm.feu_gif_suite(Math.min(total, faites + 100));
        if (r < 0)
            throw new Error(faute(r));
        faites = r;
        prends(parts);
        postMessage({ progres: faites, total });
        // The batch's messages leave before the next one starts.
        await new Promise(r => setTimeout(r, 0));
    }
    const r = wasm.feu_gif_fin();
    if (r < 0)
        throw new Error(faute(r));
    prends(parts);
    return new Blob(parts, { type: 'image/gif' });
}

onmessage = async e => {
    try {
        postMessage({ fichier: await sauve(e.data.mots) });
    } catch (x) {
        postMessage({ faute: x.message });
    }
};
