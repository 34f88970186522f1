// The page without the network: the service worker keeps the page's files in
// a cache and answers from it, so that after one visit the fire starts
// offline. The build writes the two lines below (web/empreinte.cmake); its
// fingerprint changes with any file of the page, so the browser sees a new
// worker after each new build, installs it on the next visit, and it takes
// the old one's place, and its cache's, at once.
'use strict';

const EMPREINTE = '@EMPREINTE@';
const FICHIERS = [@FICHIERS@];

// One cache per build and per place: other pages of the same origin keep
// theirs, this page keeps only its latest.
const PREFIXE = `feu ${self.registration.scope} `;
const CACHE = PREFIXE + EMPREINTE;

self.addEventListener('install', e => {
    // Past the browser's HTTP cache, which may still hold the last build's
    // files under the same names.
    e.waitUntil(caches.open(CACHE)
        .then(c => c.addAll(FICHIERS.map(f => new Request(f, { cache: 'reload' }))))
        .then(() => self.skipWaiting()));
});

self.addEventListener('activate', e => {
    e.waitUntil((async () => {
        for (const nom of await caches.keys())
            if (nom.startsWith(PREFIXE) && nom !== CACHE)
                await caches.delete(nom);
        await self.clients.claim();
    })());
});

// The page takes its settings in the address (?seed=..&frames=..): any
// address of it is the page kept. Anything not kept goes to the network.
// caches.match, not caches.open: a worker on its way out must not make its
// deleted cache again.
self.addEventListener('fetch', e => {
    const r = e.request;
    if (r.method !== 'GET' || new URL(r.url).origin !== self.location.origin)
        return;
    e.respondWith(caches.match(r, { cacheName: CACHE, ignoreSearch: r.mode === 'navigate' })
        .then(gardee => gardee || fetch(r)));
});
