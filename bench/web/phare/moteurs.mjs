// The three engines the page is measured in, as the measures drive them:
// Debian's chromium and Firefox ESR through puppeteer-core (Firefox over
// WebDriver BiDi), headless as the tests run them, and WebKitGTK's
// MiniBrowser through WebKitWebDriver and selenium-webdriver, in a window
// on the X server of DISPLAY. Also the processor time of an engine's
// processes, read from /proc.
//
// Environment: FEU_NODE_MODULES (puppeteer-core, selenium-webdriver),
// FEU_CHROMIUM, FEU_FIREFOX, FEU_XVFB (the X server's process id, counted
// with WebKit's), FEU_MINIBROWSER_ARGS (more switches for WebKit's
// MiniBrowser, as --features=+Name).
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import net from 'node:net';
import path from 'node:path';

import { navigateur } from '../../../tests/web/outils.mjs';

const MODULES = process.env.FEU_NODE_MODULES;
const FIREFOX = process.env.FEU_FIREFOX || '/usr/bin/firefox-esr';
const WEBDRIVER = '/usr/bin/WebKitWebDriver';
const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const XVFB = Number(process.env.FEU_XVFB || 0);

export const attendre = ms => new Promise(r => setTimeout(r, ms));
function exige(nom) {
    if (!MODULES)
        throw new Error('FEU_NODE_MODULES: where npm ci put bench/web/phare\'s packages');
    return createRequire(path.join(MODULES, 'package.json'))(nom);
}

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
    let d, version;
    try {
        d = await new Builder().usingServer(adresse).withCapabilities({
            browserName: 'MiniBrowser',
            'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation', ...plus] },
        }).build();
        // A tab opened by WebDriver stays hidden, and the page waits in
        // it: a window is shown.
        await d.switchTo().newWindow('window');
        version = (await d.getCapabilities()).get('browserVersion');
    } catch (e) {
        await d?.quit().catch(() => {});
        pilote.kill();
        throw new Error(`MiniBrowser did not start through WebKitWebDriver: ${e.message}\n${dit}`);
    }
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

export const MOTEURS = { chromium, firefox, webkit };

export const mediane = l => {
    const s = [...l].sort((a, b) => a - b);
    return s.length % 2 ? s[s.length >> 1] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

