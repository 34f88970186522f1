// Frames per second that the page draws in each engine: Debian's chromium
// and Firefox ESR through puppeteer-core (Firefox over WebDriver BiDi), both
// headless as the tests run them, and WebKitGTK's MiniBrowser through
// WebKitWebDriver, in a window on the X server of DISPLAY. Each window size
// is measured in turn, FEU_PASSAGES times (3 by default), and the table
// gives the medians:
//   - frames a second: the canvas's data-frame over FEU_SECONDES (5) of the
//     page's own clock, at the default address (one frame per refresh),
//     past its first 60 frames;
//   - refreshes a second: requestAnimationFrame callbacks over the same
//     span on a page that has stopped (frames=1), which asks for nothing
//     to be drawn: what the engine gives when nothing changes;
//   - processor time a frame: all the engine's processes (and, for WebKit,
//     the X server of FEU_XVFB, which shows its windows) over the running
//     span, divided by the frames; unlike the rate, it hardly moves when
//     the shared machine is busy. Of it, the threads of Mesa's llvmpipe,
//     OpenGL drawn by the processor.
// It only prints: nothing here holds the page to a figure.
//
// Usage: node bench/web/phare/cadence.mjs [page folder]   (build/web by default)
// Environment: FEU_NODE_MODULES (puppeteer-core, selenium-webdriver),
// FEU_MOTEURS (chromium,firefox,webkit), FEU_TAILLES (window sizes, as
// 844x390,1000x760,...), FEU_SECONDES, FEU_PASSAGES, FEU_CHROMIUM,
// FEU_FIREFOX, FEU_XVFB, FEU_MINIBROWSER_ARGS (more switches for WebKit's
// MiniBrowser, as --features=+Name).
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

import { navigateur, serveur } from '../../../tests/web/outils.mjs';
import { charge, processeur } from '../machine.mjs';
import { dossier_page } from './page.mjs';

const MODULES = process.env.FEU_NODE_MODULES;
const SECONDES = Number(process.env.FEU_SECONDES || 5);
const PASSAGES = Math.max(1, Number(process.env.FEU_PASSAGES || 3));
const MOTEURS = (process.env.FEU_MOTEURS || 'chromium,firefox,webkit').split(',');
// A phone on its side, the tests' window (the fire at 800 x 600), a laptop's
// and a desktop's.
const TAILLES = (process.env.FEU_TAILLES || '844x390,1000x760,1066x799,1920x1160').split(',')
    .map(t => t.split('x').map(Number));
const FIREFOX = process.env.FEU_FIREFOX || '/usr/bin/firefox-esr';
const WEBDRIVER = '/usr/bin/WebKitWebDriver';
const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const XVFB = Number(process.env.FEU_XVFB || 0);

const attendre = ms => new Promise(r => setTimeout(r, ms));
const exige = nom => createRequire(path.join(MODULES, 'package.json'))(nom);

// In the page. The frames drawn over s seconds of its clock.
async function cadence(s) {
    const t = document.getElementById('feu');
    const f0 = Number(t.dataset.frame), t0 = performance.now();
    await new Promise(r => setTimeout(r, s * 1000));
    return { images: Number(t.dataset.frame) - f0, ms: performance.now() - t0 };
}

// In the page. The refreshes over s seconds.
async function rafraichis(s) {
    let n = 0;
    const t0 = performance.now();
    let t1 = t0;
    await new Promise(r => {
        const tour = () => {
            n++;
            t1 = performance.now();
            if (t1 - t0 < s * 1000)
                requestAnimationFrame(tour);
            else
                r();
        };
        requestAnimationFrame(tour);
    });
    return { images: n - 1, ms: t1 - t0 };
}

// In the page. Its window and the fire's box, in CSS pixels, and its state.
function etat() {
    const r = document.getElementById('feu').getBoundingClientRect();
    return { fenetre: [innerWidth, innerHeight], feu: [Math.round(r.width), Math.round(r.height)],
        frame: Number(document.getElementById('feu').dataset.frame), etat: document.documentElement.dataset.etat,
        ratio: devicePixelRatio };
}

// The processor time, in ms, of the process pid and all its descendants,
// and of their threads named llvmpipe-*.
function temps(racines) {
    const enfants = new Map();
    const stat = p => {
        const s = fs.readFileSync(`/proc/${p}/stat`, 'utf8');
        const f = s.slice(s.lastIndexOf(')') + 2).split(' ');
        return { nom: s.slice(s.indexOf('(') + 1, s.lastIndexOf(')')), parent: Number(f[1]),
            ms: (Number(f[11]) + Number(f[12])) * 1000 / 100 };
    };
    for (const p of fs.readdirSync('/proc').filter(x => /^\d+$/.test(x))) {
        try {
            const { parent } = stat(p);
            if (!enfants.has(parent))
                enfants.set(parent, []);
            enfants.get(parent).push(Number(p));
        } catch {
            // Gone meanwhile.
        }
    }
    let tout = 0, llvmpipe = 0;
    const vus = new Set();
    const pile = racines.filter(Boolean);
    while (pile.length) {
        const p = pile.pop();
        if (vus.has(p))
            continue;
        vus.add(p);
        pile.push(...(enfants.get(p) || []));
        let fils = [];
        try {
            fils = fs.readdirSync(`/proc/${p}/task`);
        } catch {
            continue;
        }
        for (const t of fils) {
            try {
                const s = stat(`${p}/task/${t}`);
                tout += s.ms;
                if (s.nom.startsWith('llvmpipe'))
                    llvmpipe += s.ms;
            } catch {
                // Gone meanwhile.
            }
        }
    }
    return { tout, llvmpipe };
}

// A free port on 127.0.0.1, for WebKitWebDriver.
function port_libre() {
    return new Promise((r, e) => {
        const s = net.createServer().listen(0, '127.0.0.1', () => {
            const { port } = s.address();
            s.close(() => r(port));
        }).on('error', e);
    });
}

// Each engine as the measure needs it: its name and version, the processes
// it runs (racines), and a page of the given inner size at an address.
async function puppeteer(b, nom) {
    const version = await b.version();
    const p = await b.newPage();
    await p.bringToFront();
    return {
        nom, version, racines: [b.process()?.pid],
        taille: (l, h) => p.setViewport({ width: l, height: h }),
        va: url => p.goto(url),
        evalue: (f, ...a) => p.evaluate(f, ...a),
        attend: (f, ...a) => p.waitForFunction(f, { timeout: 120000, polling: 100 }, ...a),
        ferme: () => b.close(),
    };
}

async function chromium() {
    return puppeteer(await navigateur(), 'Chromium');
}

async function firefox() {
    if (!fs.existsSync(FIREFOX))
        throw new Error(`no Firefox at ${FIREFOX}: install Debian's firefox-esr`);
    const b = await exige('puppeteer-core').launch({ browser: 'firefox', executablePath: FIREFOX, headless: true,
        defaultViewport: { width: 1000, height: 760 } });
    return puppeteer(b, 'Firefox');
}

async function webkit() {
    for (const f of [WEBDRIVER, MINIBROWSER])
        if (!fs.existsSync(f))
            throw new Error(`no ${f}: install Debian's webkit2gtk-driver`);
    if (!process.env.DISPLAY)
        throw new Error('WebKitGTK draws in a window: no DISPLAY (scripts/mesure_web.sh starts an Xvfb)');
    const port = await port_libre();
    const pilote = spawn(WEBDRIVER, [`--port=${port}`, '--host=127.0.0.1'], { stdio: ['ignore', 'ignore', 'pipe'] });
    let dit = '';
    pilote.stderr.on('data', d => { dit += d; });
    const { Builder } = exige('selenium-webdriver');
    const adresse = `http://127.0.0.1:${port}`;
    // Until it answers.
    for (let t = Date.now(); ; await attendre(100)) {
        try {
            if ((await (await fetch(`${adresse}/status`)).json()).value?.ready)
                break;
        } catch {
            // Not listening yet.
        }
        if (pilote.exitCode !== null || Date.now() - t > 30000) {
            pilote.kill();
            throw new Error(`WebKitWebDriver did not start: ${dit}`);
        }
    }
    const plus = (process.env.FEU_MINIBROWSER_ARGS || '').split(' ').filter(Boolean);
    const d = await new Builder().usingServer(adresse).withCapabilities({
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation', ...plus] },
    }).build();
    // A tab opened by WebDriver stays hidden, and the page waits in it: a
    // window is shown.
    await d.switchTo().newWindow('window');
    const version = (await d.getCapabilities()).get('browserVersion');
    const evalue = (f, ...a) => d.executeAsyncScript(
        `const fin = arguments[arguments.length - 1]; Promise.resolve((${f})(...[...arguments].slice(0, -1))).then(fin);`, ...a);
    return {
        nom: 'WebKitGTK', version: `MiniBrowser ${version}${plus.length ? ` ${plus.join(' ')}` : ''}`,
        racines: [pilote.pid, XVFB],
        // The window's outer size, so that the inside is l x h: the
        // difference is the window's own bar.
        taille: async (l, h) => {
            const f = d.manage().window();
            await f.setRect({ x: 0, y: 0, width: l, height: h });
            for (let k = 0; k < 3; k++) {
                const [il, ih] = await d.executeScript('return [innerWidth, innerHeight]');
                if (il === l && ih === h)
                    return;
                const r = await f.getRect();
                await f.setRect({ x: 0, y: 0, width: r.width + l - il, height: r.height + h - ih });
            }
        },
        va: url => d.get(url),
        evalue,
        attend: async (f, ...a) => {
            for (const t = Date.now(); !(await evalue(f, ...a)); await attendre(100))
                if (Date.now() - t > 120000)
                    throw new Error(`waited 120 s in WebKitGTK for ${f}`);
        },
        ferme: async () => {
            await d.quit();
            pilote.kill();
        },
    };
}

const MOTEUR = { chromium, firefox, webkit };

const mediane = l => {
    const s = [...l].sort((a, b) => a - b);
    return s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// One pass at one size: the running page, then the stopped one.
async function passe(m, url, l, h) {
    await m.taille(l, h);
    await m.va(url);
    await m.attend(() => Number(document.getElementById('feu').dataset.frame) >= 60);
    const a = temps(m.racines);
    const c = await m.evalue(cadence, SECONDES);
    const b = temps(m.racines);
    const e = await m.evalue(etat);
    if (e.fenetre[0] !== l || e.fenetre[1] !== h)
        throw new Error(`${m.nom}: the window is ${e.fenetre.join(' x ')} inside, not ${l} x ${h}`);
    await m.va(`${url}?frames=1`);
    await m.attend(() => document.documentElement.dataset.etat === 'fin');
    const r = await m.evalue(rafraichis, SECONDES);
    return {
        feu: e.feu.join(' x '),
        ratio: e.ratio,
        fps: c.images * 1000 / c.ms,
        refresh: r.images * 1000 / r.ms,
        cpu: (b.tout - a.tout) / c.images,
        llvmpipe: (b.llvmpipe - a.llvmpipe) / c.images,
    };
}

async function main() {
    if (!MODULES)
        throw new Error('FEU_NODE_MODULES: where npm ci put bench/web/phare\'s packages');
    const page = dossier_page(process.argv[2]);
    const s = await serveur(page);
    console.log(`\nFrames per second drawn by ${page}, default address (one frame per refresh), ` +
        `${PASSAGES} passes of ${SECONDES} s at each window size; medians.`);
    console.log(`On ${processeur()}; ${os.release()}.`);
    const lignes = [];
    try {
        for (const nom of MOTEURS) {
            if (!MOTEUR[nom])
                throw new Error(`no engine ${nom}: chromium, firefox or webkit`);
            const m = await MOTEUR[nom]();
            try {
                const debut = charge();
                const mesures = TAILLES.map(() => []);
                // Every size once before any twice, so that a busy spell
                // spreads over them.
                for (let k = 0; k < PASSAGES; k++)
                    for (const [i, [l, h]] of TAILLES.entries())
                        mesures[i].push(await passe(m, s.url, l, h));
                console.log(`${m.nom}: ${m.version}; ${debut} at the start, ${charge()} at the end.`);
                for (const [i, [l, h]] of TAILLES.entries()) {
                    const x = mesures[i];
                    const f = cle => mediane(x.map(y => y[cle]));
                    const etendue = x.map(y => y.fps).sort((a, b) => a - b);
                    lignes.push(`| ${m.nom} | ${l} x ${h} | ${x[0].feu}${x[0].ratio !== 1 ? ` (ratio ${x[0].ratio})` : ''} | ` +
                        `${f('fps').toFixed(1)} (${etendue[0].toFixed(1)} to ${etendue[etendue.length - 1].toFixed(1)}) | ` +
                        `${f('refresh').toFixed(1)} | ${f('cpu').toFixed(1)} | ${f('llvmpipe').toFixed(1)} |`);
                }
            } finally {
                await m.ferme();
            }
        }
    } finally {
        await s.ferme();
    }
    console.log('\n| engine | window | fire | frames a second (lowest to highest) | refreshes a second, stopped | ' +
        'processor ms a frame | of it, llvmpipe |');
    console.log('|---|---|---|---|---|---|---|');
    for (const l of lignes)
        console.log(l);
}

main().catch(e => {
    console.error(e);
    process.exit(1);
});
