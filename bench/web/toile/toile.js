// An 800 x 600 picture that changes at every display refresh, put on a
// canvas the way the address says, to see what each way costs an engine:
//   dessin=echelle  the page's way: putImageData on the 800 x 600 canvas,
//                   which the stylesheet scales to its box, nearest pixel;
//   dessin=boite    a canvas as large as its box in screen pixels: the
//                   picture put on an 800 x 600 canvas off the page, then
//                   drawn on it with drawImage, not smoothed;
//   dessin=point    only a 16 x 16 canvas, 16 x 16 on screen, repainted:
//                   what any change costs, whatever its size;
//   memoire=1       the contexts asked for with willReadFrequently, which
//                   keeps their pixels in memory rather than in the GPU's;
//   l, h            the box, in CSS pixels.
// It counts its frames in the canvas's data-frame, and the time spent in
// putImageData and drawImage in window.temps.
'use strict';

const q = new URLSearchParams(location.search);
const dessin = q.get('dessin') || 'echelle';
const options = q.get('memoire') === '1' ? { willReadFrequently: true } : {};
const toile = document.getElementById('feu');
const image = new ImageData(800, 600);
const mots = new Uint32Array(image.data.buffer);
window.temps = { images: 0, put: 0, draw: 0 };

let contexte, cache = null, hors = null;
if (dessin === 'point') {
    toile.width = toile.height = 16;
    toile.style.width = toile.style.height = '16px';
} else {
    toile.style.width = `${q.get('l') || 800}px`;
    toile.style.height = `${q.get('h') || 600}px`;
}
if (dessin === 'boite') {
    const r = devicePixelRatio || 1;
    toile.width = Math.round(Number(q.get('l') || 800) * r);
    toile.height = Math.round(Number(q.get('h') || 600) * r);
    hors = document.createElement('canvas');
    hors.width = 800;
    hors.height = 600;
    cache = hors.getContext('2d', options);
} else if (dessin === 'echelle') {
    toile.className = 'pixels';
}
contexte = toile.getContext('2d', options);
contexte.imageSmoothingEnabled = false;

// Bands of colour that move one row a frame: every pixel changes.
function peint(k) {
    for (let y = 0; y < 600; y++) {
        const v = (y + k) & 255;
        mots.fill(0xff000000 | (v << 16) | ((v * 3) & 255) << 8 | ((v * 7) & 255), y * 800, y * 800 + 800);
    }
}

function tour() {
    const k = ++temps.images;
    if (dessin === 'point') {
        contexte.fillStyle = `rgb(${k & 255}, 0, 0)`;
        contexte.fillRect(0, 0, 16, 16);
    } else {
        peint(k);
        const t0 = performance.now();
        (cache || contexte).putImageData(image, 0, 0);
        const t1 = performance.now();
        if (cache)
            contexte.drawImage(hors, 0, 0, toile.width, toile.height);
        temps.put += t1 - t0;
        temps.draw += performance.now() - t1;
    }
    toile.dataset.frame = String(k);
    requestAnimationFrame(tour);
}
requestAnimationFrame(tour);
