// The fire's size, before the first paint and at every resize: the largest
// 4:3 box in the room beside the controls, the controls below or beside it,
// whichever leaves the bigger fire. Each page pixel is a whole number of
// screen pixels where that loses no more than a tenth of the room.
// The controls' room comes from the stylesheet, so the first layout is the
// last: nothing shifts once the page shows.
'use strict';

function ajuste(encore = true) {
    const racine = document.documentElement;
    const style = getComputedStyle(racine);
    const em = parseFloat(style.fontSize);
    const haut = parseFloat(style.getPropertyValue('--commandes-haut')) * em;
    const large = parseFloat(style.getPropertyValue('--commandes-large')) * em;
    const r = window.devicePixelRatio || 1;
    // The viewport, without a scroll bar, and never widened by the content.
    const w = racine.clientWidth, h = racine.clientHeight;
    // Screen pixels per page pixel, each way.
    const dessous = Math.min(w / 800, (h - haut) / 600) * r;
    const cote = Math.min((w - large) / 800, h / 600) * r;
    const place = Math.max(dessous, cote, 0.05);
    const entier = Math.floor(place);
    const e = entier >= 1 && entier >= 0.9 * place ? entier : place;
    // Whole screen pixels, rounded down so that it always fits.
    const largeur = Math.floor(800 * e);
    racine.dataset.disposition = cote > dessous ? 'cote' : 'dessous';
    racine.style.setProperty('--largeur', `${largeur / r}px`);
    racine.style.setProperty('--hauteur', `${Math.floor(largeur * 3 / 4) / r}px`);
    // Made smaller, the old size may have had scroll bars, which go with
    // it and send no resize: measured again without them.
    if (encore && (racine.clientWidth !== w || racine.clientHeight !== h))
        ajuste(false);
}

ajuste();
window.addEventListener('resize', () => ajuste());
