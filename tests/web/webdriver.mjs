// WebKitGTK for the browser tests: Debian's WebKitWebDriver started on a
// free port, driving its MiniBrowser through selenium-webdriver, behind the
// part of puppeteer's Browser and Page that the tests use. Each page is a
// window of its own: a tab opened through this driver stays hidden, and the
// page waits in it.
//
// What the driver cannot express throws an error that says so (inexprimable
// below); the test then reports the case as not run in this engine.
//
// Scripts for a new document (evaluateOnNewDocument): the driver has no such
// command (its build has no BiDi). The harness's page server puts a script of
// its own origin, AVANT, before the page's first script; it runs what the
// page about to load asked for (prelude). It also records what goes wrong in
// the page as puppeteer's events would: errors in the console, uncaught
// errors and rejections, elements that failed to load; the server adds the
// statuses of 400 and over (faute).
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

export const AVANT = '/.avant.js';

// The driver's key codes for puppeteer's key names.
const TOUCHES = {
    Enter: '\uE006', Escape: '\uE00C', Tab: '\uE004', Shift: '\uE008', Control: '\uE009',
    Space: ' ', Backspace: '\uE003',
};

// Thrown for what this driver cannot do; the message names it.
export class Inexprimable extends Error {
    constructor(quoi) {
        super(`WebKitGTK's WebDriver cannot express this: ${quoi}`);
        this.name = 'Inexprimable';
    }
}

function inexprimable(quoi) {
    throw new Inexprimable(quoi);
}

// The pages open in every browser, and the scripts for the next document;
// the harness's page servers (outils.mjs serveur), for the offline mode.
const ouvertes = new Set();
let prochain = [];
export const serveurs = new Set();

// In every page, first: the recorder of what goes wrong, drained by each
// command into the page's erreurs. console.error keeps its own work.
function enregistreur() {
    const liste = [];
    Object.defineProperty(window, '__pilote', { value: { vide: () => liste.splice(0) } });
    const texte = v => (v instanceof Error ? v.message : String(v));
    const erreur = console.error.bind(console);
    console.error = (...a) => {
        liste.push(`console error: ${a.map(texte).join(' ')}`);
        erreur(...a);
    };
    window.addEventListener('error', e => {
        if (e.target instanceof Element)
            liste.push(`request failed: ${e.target.src || e.target.href}`);
        else
            liste.push(`page error: ${e.message}`);
    }, true);
    window.addEventListener('unhandledrejection', e => liste.push(`page error: ${texte(e.reason)}`));
}

// The script the server gives at AVANT: the recorder, then the next
// document's scripts, each on its own so that one that throws is recorded
// and the others run.
export function prelude() {
    const parties = [`(${enregistreur})();`, ...prochain.map(s =>
        `try { ${s} } catch (e) { console.error('evaluateOnNewDocument: ' + e.message); }`)];
    return parties.join('\n');
}

// A request the server answered with an error status: an error of every
// open page.
export function faute(message) {
    for (const p of ouvertes)
        p.erreurs.push(message);
}

// The call of a function given as a value, with its arguments, as a script.
function appel(fn, args) {
    return `(${fn.toString()})(...${JSON.stringify(args)})`;
}

async function port_libre() {
    const s = net.createServer();
    await new Promise((r, e) => s.once('error', e).listen(0, '127.0.0.1', r));
    const { port } = s.address();
    await new Promise(r => s.close(r));
    return port;
}

const attends = ms => new Promise(r => setTimeout(r, ms));

// The driver, with a fresh home for the browser (profile, caches, settings)
// in a folder that goes with it. options: programme, the driver; modules,
// where npm put selenium-webdriver; and outils.mjs navigateur's: simd false,
// WebKit without WebAssembly's 128-bit vectors; mouvement false, less
// motion; tactile, a finger; ratio, screen pixels per CSS pixel;
// presse_papiers, the clipboard read back; plus, more switches for the
// MiniBrowser.
export async function navigateur(options = {}) {
    if (!process.env.DISPLAY)
        throw new Error('WebKitGTK needs an X display, and DISPLAY is not set: run the test through ctest, ' +
            'whose webkit rows start an Xvfb of their own');
    if (options.tactile)
        inexprimable('a finger: Xvfb has no touch screen, and the driver sends a touch pointer as a mouse');
    // GTK scales a whole program, by a whole number.
    const ratio = options.ratio ?? 1;
    if (!Number.isInteger(ratio))
        inexprimable(`a pixel ratio of ${ratio}: GTK scales by whole numbers only`);
    const require = createRequire(path.join(options.modules, 'package.json'));
    const { Builder, Capabilities } = require('selenium-webdriver');
    const { Command } = require('selenium-webdriver/lib/command');
    const maison = fs.mkdtempSync(path.join(os.tmpdir(), 'feu-webkit-'));
    const env = {
        ...process.env, HOME: maison, XDG_CONFIG_HOME: path.join(maison, 'config'),
        XDG_DATA_HOME: path.join(maison, 'data'), XDG_CACHE_HOME: path.join(maison, 'cache'),
    };
    if (options.simd === false)
        env.JSC_useWasmSIMD = 'false';
    if (ratio !== 1)
        env.GDK_SCALE = String(ratio);
    // GTK's animations off: WebKitGTK's visitor then asks for less motion.
    if (options.mouvement === false) {
        fs.mkdirSync(path.join(env.XDG_CONFIG_HOME, 'gtk-3.0'), { recursive: true });
        fs.writeFileSync(path.join(env.XDG_CONFIG_HOME, 'gtk-3.0', 'settings.ini'), '[Settings]\ngtk-enable-animations=false\n');
    }
    // The clipboard read back without a paste asked for by the visitor.
    const args = ['--automation', ...(options.presse_papiers ? ['--javascript-can-access-clipboard=true'] : []),
        ...(options.plus ?? [])];
    const port = await port_libre();
    let sortie = '';
    const pilote = spawn(options.programme, [`--port=${port}`], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    pilote.stdout.on('data', d => { sortie += d; });
    pilote.stderr.on('data', d => { sortie += d; });
    let fini = null;
    const fin = new Promise(r => pilote.once('exit', (c, s) => { fini = `exited with ${s ?? c}`; r(); }));
    pilote.once('error', e => { fini = e.message; });
    const raison = () => `${options.programme} ${fini ?? 'is running'}; it said: ${sortie.trim() || 'nothing'}`;
    let d, version;
    try {
        for (let t = 0; ; t++) {
            if (fini)
                throw new Error(`the driver did not start: ${raison()}`);
            try {
                const r = await fetch(`http://127.0.0.1:${port}/status`);
                if ((await r.json()).value?.ready)
                    break;
            } catch (e) {
                if (t > 300)
                    throw new Error(`the driver did not answer on port ${port} in 30 s: ${raison()}`);
            }
            await attends(100);
        }
        const caps = new Capabilities();
        caps.set('browserName', 'MiniBrowser');
        caps.set('webkitgtk:browserOptions', { args });
        d = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(caps).build()
            .catch(e => { throw new Error(`no WebKitGTK session: ${e.message}; ${raison()}`); });
        // Long enough for the longest wait of a test, done in the page.
        await d.manage().setTimeouts({ script: 600000, pageLoad: 120000 });
        version = (await d.getCapabilities()).get('browserVersion');
    } catch (e) {
        pilote.kill();
        await fin;
        fs.rmSync(maison, { recursive: true, force: true, maxRetries: 20 });
        throw e;
    }
    // The first window stays, out of the way: the driver's session ends
    // with its last.
    const ancre = await d.getWindowHandle();
    return browser(d, Command, { pilote, fin, maison, options, ancre, version });
}

function browser(d, Command, etat) {
    // One command at a time, in the window of the page that sends it.
    let file = Promise.resolve();
    let fenetre = etat.ancre;
    const b = { pages: new Set() };
    const execute = (h, f) => {
        const r = file.then(async () => {
            if (h && h !== fenetre) {
                await d.switchTo().window(h);
                fenetre = h;
            }
            return f();
        });
        file = r.catch(() => {});
        return r;
    };
    b.execute = execute;
    b.actions = (h, sources) => execute(h, () => d.execute(new Command('actions').setParameter('actions', sources)));
    b.newPage = () => nouvelle(b, d);
    // As puppeteer's: the program and its version; the driver, whose child
    // the browser is.
    b.version = async () => `MiniBrowser/${etat.version}`;
    b.process = () => etat.pilote;
    b.close = async () => {
        for (const p of b.pages)
            ouvertes.delete(p);
        await file;
        await d.quit().catch(() => {});
        etat.pilote.kill();
        await etat.fin;
        fs.rmSync(etat.maison, { recursive: true, force: true, maxRetries: 20 });
    };
    // A context of its own is another browser: nothing kept is shared. It
    // starts with its first page, once told whether its pages may read the
    // clipboard (WebKit lets a click write it as it is).
    b.createBrowserContext = async () => {
        const options = { ...etat.options };
        let autre = null;
        return {
            presse_papiers: async () => { options.presse_papiers = true; },
            newPage: async () => {
                autre ??= navigateur(options);
                return (await autre).newPage();
            },
            close: async () => (await autre)?.close(),
        };
    };
    b.ancre = etat.ancre;
    b.ratio = etat.options.ratio ?? 1;
    b.fenetre = h => { fenetre = h; };
    return b;
}

// A new window, the page in it at the size puppeteer gives a page.
async function nouvelle(b, d) {
    const h = await b.execute(null, async () => {
        await d.switchTo().newWindow('window');
        const h = await d.getWindowHandle();
        b.fenetre(h);
        return h;
    });
    const p = page(b, d, h);
    await p.setViewport({ width: 1000, height: 760 });
    return p;
}

function page(b, d, h) {
    const p = {
        erreurs: [], avant: [], lien: 'about:blank', bords: null, taille: null, cachee: false,
        souris: { x: 0, y: 0 },
    };
    b.pages.add(p);
    ouvertes.add(p);
    const dans = f => b.execute(h, f);

    // A script in the page; it returns the page's errors with its value.
    async function script(corps) {
        const r = await dans(() => d.executeAsyncScript(`
            const fini = arguments[arguments.length - 1];
            const vide = () => window.__pilote?.vide() ?? [];
            Promise.resolve().then(async () => { ${corps} }).then(
                v => fini({ v: v === undefined ? null : v, e: vide() }),
                e => fini({ x: String(e?.message ?? e), e: vide() }));`));
        p.erreurs.push(...r.e);
        if ('x' in r)
            throw new Error(`Evaluation failed: ${r.x}`);
        return r.v;
    }
    async function vide() {
        await script('return null;').catch(() => {});
    }
    const fonction = (fn, args) => script(`return ${appel(fn, args)};`);

    p.evaluate = (fn, ...args) => (typeof fn === 'string'
        ? dans(() => d.executeScript(fn)).then(v => v ?? undefined)
        : fonction(fn, args));
    // Polled in the page, by its clock.
    p.waitForFunction = async (fn, options = {}, ...args) => {
        const delai = options.timeout ?? 30000;
        const pas = typeof options.polling === 'number' ? options.polling : 50;
        const r = await script(`
            const f = () => ${appel(fn, args)};
            const fin = Date.now() + ${delai};
            for (;;) {
                const v = await f();
                if (v)
                    return { v };
                if (Date.now() > fin)
                    return { fin: true };
                await new Promise(r => setTimeout(r, ${pas}));
            }`);
        if (r.fin)
            throw new Error(`Waiting failed: ${delai}ms exceeded`);
        return r.v;
    };
    p.$eval = (sel, fn, ...args) => script(`
        const e = document.querySelector(${JSON.stringify(sel)});
        if (!e)
            throw new Error('failed to find element matching selector "${sel}"');
        return (${fn.toString()})(e, ...${JSON.stringify(args)});`);
    p.$ = async sel => {
        if (!await fonction(s => document.querySelector(s) !== null, [sel]))
            return null;
        return { boundingBox: () => boite(sel) };
    };
    const boite = sel => fonction(s => {
        const r = document.querySelector(s).getBoundingClientRect();
        return { x: r.x, y: r.y, width: r.width, height: r.height };
    }, [sel]);
    // By the browser's accessibility tree: ::-p-aria([name="..."][role="..."]);
    // WebKit's roles are puppeteer's words.
    p.$$ = async sel => {
        const aria = /^::-p-aria\((.*)\)$/.exec(sel);
        if (!aria)
            inexprimable(`the selector ${sel}`);
        const voulu = Object.fromEntries([...aria[1].matchAll(/\[(\w+)="([^"]*)"\]/g)].map(m => [m[1], m[2]]));
        const role = voulu.role;
        // The driver gives no role for what the tree leaves out (a hidden
        // element): that one matches nothing.
        const lu = f => f().catch(() => null);
        return dans(async () => {
            const trouves = [];
            for (const e of await d.findElements({ css: 'body *' }))
                if ((!role || await lu(() => e.getAriaRole()) === role) &&
                    (voulu.name === undefined || await lu(() => e.getAccessibleName()) === voulu.name))
                    trouves.push({ evaluate: fn => dans(() => d.executeScript(`return (${fn.toString()})(arguments[0]);`, e)) });
            return trouves;
        });
    };
    p.focus = sel => fonction(s => document.querySelector(s).focus(), [sel]);
    p.click = async sel => {
        await fonction(s => document.querySelector(s).scrollIntoView({ block: 'nearest', inline: 'nearest' }), [sel]);
        const r = await boite(sel);
        await p.mouse.click(r.x + r.width / 2, r.y + r.height / 2);
    };

    p.evaluateOnNewDocument = async (fn, ...args) => {
        p.avant.push(typeof fn === 'string' ? fn : `${appel(fn, args)};`);
    };
    // Navigations: the scripts of this page go with the next document; the
    // errors of the one it leaves are taken first.
    async function navigue(f) {
        await vide();
        prochain = p.avant;
        await dans(f);
        p.lien = await dans(() => d.getCurrentUrl());
        return null;
    }
    p.goto = url => navigue(() => d.get(url));
    p.reload = () => navigue(() => d.navigate().refresh());
    p.url = () => p.lien;
    p.isClosed = () => !b.pages.has(p);
    p.close = async () => {
        await vide();
        b.pages.delete(p);
        ouvertes.delete(p);
        await p.setOfflineMode(false);
        await dans(async () => {
            await d.close();
            await d.switchTo().window(b.ancre);
            b.fenetre(b.ancre);
        });
    };

    // A tab brought to the front hides the others: the other pages' windows
    // are minimised, and this one shown again at its size.
    p.bringToFront = async () => {
        for (const q of b.pages)
            if (q !== p && !q.cachee) {
                await b.execute(q.fenetre, () => d.manage().window().minimize());
                q.cachee = true;
            }
        if (p.cachee) {
            await dans(() => d.manage().window().setRect(p.taille));
            p.cachee = false;
        }
        // The driver gives the focus to a window it switches to, not to the
        // one it is in.
        await b.execute(null, async () => {
            await d.switchTo().window(b.ancre);
            await d.switchTo().window(h);
            b.fenetre(h);
        });
        await p.waitForFunction(() => document.hasFocus(), { timeout: 30000, polling: 50 })
            .catch(() => { throw new Error('the window brought to the front did not get the focus'); });
    };
    p.fenetre = h;

    // The page's size, as the window's less its bars; the window is resized
    // until the page says it has that size.
    p.setViewport = async v => {
        if ((v.deviceScaleFactor ?? b.ratio) !== b.ratio)
            inexprimable(`a pixel ratio of ${v.deviceScaleFactor} in a browser started at ${b.ratio}: ` +
                'the driver cannot change it');
        if (v.isMobile || v.hasTouch)
            inexprimable('a phone, with touch: the driver cannot emulate a mobile device');
        if (!p.bords) {
            const t = await fonction(() => [outerWidth - innerWidth, outerHeight - innerHeight, screen.width, screen.height], []);
            p.bords = { w: t[0], h: t[1] };
            p.ecran = { w: t[2], h: t[3] };
        }
        // With no window manager, the focus is the window under the X
        // pointer, which stays in the middle of the screen: every window is
        // put there, and the one on top has the focus.
        const w = v.width + p.bords.w, hh = v.height + p.bords.h;
        const milieu = (ecran, n) => Math.max(0, Math.round((ecran - n) / 2));
        p.taille = { x: milieu(p.ecran.w, w), y: milieu(p.ecran.h, hh), width: w, height: hh };
        await dans(() => d.manage().window().setRect(p.taille));
        await p.waitForFunction((w, hh) => innerWidth === w && innerHeight === hh,
            { timeout: 30000, polling: 50 }, v.width, v.height)
            .catch(async () => {
                const t = await fonction(() => [innerWidth, innerHeight], []);
                throw new Error(`asked for a page of ${v.width}x${v.height}, the window gives ${t[0]}x${t[1]}`);
            });
    };

    const clavier = (type, touche) => {
        if (touche === 'NumpadEnter')
            inexprimable("the keypad's Enter: its key U+E007 reaches the page as the main Enter (code 'Enter')");
        const k = TOUCHES[touche] ?? (touche.length === 1 ? touche : inexprimable(`the key ${touche}`));
        return { type, value: k };
    };
    const touches = actions => b.actions(h, [{ type: 'key', id: 'clavier', actions }]);
    p.keyboard = {
        down: async t => touches([clavier('keyDown', t)]),
        up: async t => touches([clavier('keyUp', t)]),
        press: async t => touches([clavier('keyDown', t), clavier('keyUp', t)]),
    };
    const pointe = actions => b.actions(h, [{ type: 'pointer', id: 'souris', parameters: { pointerType: 'mouse' }, actions }]);
    const va = (x, y) => ({ type: 'pointerMove', origin: 'viewport', x: Math.round(x), y: Math.round(y), duration: 0 });
    p.mouse = {
        move: async (x, y, o = {}) => {
            const n = o.steps ?? 1, { x: x0, y: y0 } = p.souris;
            const pas = [];
            for (let i = 1; i <= n; i++)
                pas.push(va(x0 + (x - x0) * i / n, y0 + (y - y0) * i / n));
            p.souris = { x, y };
            await pointe(pas);
        },
        down: async () => pointe([{ type: 'pointerDown', button: 0 }]),
        up: async () => pointe([{ type: 'pointerUp', button: 0 }]),
        click: async (x, y) => {
            p.souris = { x, y };
            await pointe([va(x, y), { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]);
        },
    };
    // The driver sends a touch pointer as a mouse.
    p.touchscreen = {
        touchStart: async () => inexprimable('a finger: its touch pointer reaches the page as a mouse'),
        touchEnd: async () => inexprimable('a finger: its touch pointer reaches the page as a mouse'),
        tap: async () => inexprimable('a finger: its touch pointer reaches the page as a mouse'),
    };

    p.on = (quoi) => inexprimable(`puppeteer's '${quoi}' events: the page records its own errors instead`);
    // The driver has no network switch: offline, the page servers drop
    // every connection (but AVANT's), until the page is back online or
    // closed. A page's only network is theirs.
    p.setOfflineMode = async v => {
        p.hors_ligne = v;
        for (const s of serveurs)
            s.coupe = [...ouvertes].some(q => q.hors_ligne);
    };
    p.emulateMediaFeatures = async () => inexprimable('media features: the driver cannot emulate them');
    p.createCDPSession = async () => inexprimable("Chromium's debugging protocol");
    p.accessibility = { snapshot: async () => inexprimable("the whole accessibility tree: the driver gives an element's role and name only") };
    return p;
}
