// The three engines the page is measured in, started as the browser tests
// start them (tests/web/outils.mjs navigateur): Debian's chromium and
// Firefox ESR through puppeteer-core (Firefox over WebDriver BiDi),
// headless, and WebKitGTK's MiniBrowser through WebKitWebDriver and
// selenium-webdriver, in a window on the X server of DISPLAY, with a home
// of its own. Also the processor time of an engine's processes, read from
// /proc.
//
// Environment: FEU_NODE_MODULES (puppeteer-core, selenium-webdriver),
// outils.mjs's FEU_CHROMIUM, FEU_FIREFOX and FEU_WEBKIT, FEU_XVFB (the X
// server's process id, counted with WebKit's), FEU_MINIBROWSER_ARGS (more
// switches for WebKit's MiniBrowser, as --features=+Name), FEU_MOTEURS (the
// engines measured: chromium,firefox,webkit).
import fs from 'node:fs';

import { navigateur, serveur } from '../../../tests/web/outils.mjs';
import { charge } from '../machine.mjs';

const XVFB = Number(process.env.FEU_XVFB || 0);

// The processor time, in ms, of the processes racines and all their
// descendants (those that ended meanwhile are lost), and of their threads
// named llvmpipe-*: Mesa's OpenGL drawn by the processor.
export function temps(racines) {
    const stat = f => {
        const s = fs.readFileSync(f, 'utf8');
        const c = s.slice(s.lastIndexOf(')') + 2).split(' ');
        return { nom: s.slice(s.indexOf('(') + 1, s.lastIndexOf(')')), parent: Number(c[1]),
            ms: (Number(c[11]) + Number(c[12])) * 10 };
    };
    const enfants = new Map();
    for (const p of fs.readdirSync('/proc').filter(x => /^\d+$/.test(x))) {
        try {
            const { parent } = stat(`/proc/${p}/stat`);
            enfants.set(parent, [...(enfants.get(parent) || []), Number(p)]);
        } catch {
            // Gone meanwhile.
        }
    }
    let tout = 0, llvmpipe = 0;
    const vus = new Set();
    for (const pile = racines.filter(Boolean); pile.length;) {
        const p = pile.pop();
        if (vus.has(p))
            continue;
        vus.add(p);
        pile.push(...(enfants.get(p) || []));
        try {
            tout += stat(`/proc/${p}/stat`).ms;
            for (const t of fs.readdirSync(`/proc/${p}/task`)) {
                const s = stat(`/proc/${p}/task/${t}/stat`);
                if (s.nom.startsWith('llvmpipe'))
                    llvmpipe += s.ms;
            }
        } catch {
            // Gone meanwhile.
        }
    }
    return { tout, llvmpipe };
}

// Each engine as the measure needs it: its name and version, the processes
// it runs (racines), and a page of the given inner size at an address.
const NOMS = { chromium: 'Chromium', firefox: 'Firefox', webkit: 'WebKitGTK' };

async function moteur(nom) {
    if (nom === 'webkit' && !process.env.DISPLAY)
        throw new Error('WebKitGTK draws in a window: no DISPLAY (scripts/mesure_web.sh starts an Xvfb)');
    const plus = nom === 'webkit' ? (process.env.FEU_MINIBROWSER_ARGS || '').split(' ').filter(Boolean) : [];
    const b = await navigateur({ moteur: nom, plus });
    const p = await b.newPage();
    await p.bringToFront();
    return {
        nom: NOMS[nom], version: `${await b.version()}${plus.length ? ` ${plus.join(' ')}` : ''}`,
        racines: [b.process()?.pid, ...(nom === 'webkit' ? [XVFB] : [])],
        taille: (l, h) => p.setViewport({ width: l, height: h }),
        va: url => p.goto(url),
        evalue: (f, ...a) => p.evaluate(f, ...a),
        attend: (f, ...a) => p.waitForFunction(f, { timeout: 120000, polling: 100 }, ...a),
        ferme: () => b.close(),
    };
}

// The measure in each engine of FEU_MOTEURS in turn, on a server of the
// folder: mesure(m, url) gives the engine's rows of the table, which is
// printed under its columns once every engine is done.
export async function tableau(dossier, colonnes, mesure) {
    const noms = (process.env.FEU_MOTEURS || Object.keys(NOMS).join(',')).split(',');
    for (const nom of noms)
        if (!NOMS[nom])
            throw new Error(`no engine ${nom}: ${Object.keys(NOMS).join(', ')}`);
    const s = await serveur(dossier);
    const lignes = [];
    try {
        for (const nom of noms) {
            const m = await moteur(nom);
            try {
                const debut = charge();
                const l = await mesure(m, s.url);
                console.log(`${m.nom}: ${m.version}; ${debut} at the start, ${charge()} at the end.`);
                lignes.push(...l);
            } finally {
                await m.ferme();
            }
        }
    } finally {
        await s.ferme();
    }
    console.log(`\n| ${colonnes.join(' | ')} |`);
    console.log(`|${colonnes.map(() => '---|').join('')}`);
    for (const l of lignes)
        console.log(l);
}

// A measure's main: its error ends the process with status 1.
export function principal(mesure) {
    mesure().catch(e => {
        console.error(e);
        process.exit(1);
    });
}

export const mediane = l => {
    const s = [...l].sort((a, b) => a - b);
    return s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

